/*
 * Implements the browsing interface by handing its calls to the namespace's free functions for
 * listing, sorting and looking up files. The object adds no state or error handling of its own, so
 * failures thrown by those functions reach the caller. One query, whether a folder holds a plain
 * file, is handed to RunAside and answered through a future.
 */
#include "listing/browsing.h"

#include "listing/name_order.h"
#include "listing/slow_mount.h"

namespace sorvel::platform {

PackedNames SystemBrowsing::ReadFolderFiles(const std::u16string& folder, const std::function<void()>& pause,
                                            std::size_t pause_every) const {
  // The qualification is needed: inside the class the bare name would find this member instead of
  // the free function.
  return platform::ReadFolderFiles(folder, pause, pause_every);
}

PackedNames SystemBrowsing::ShownFileNames(const std::u16string& pattern, const PackedNames& listed,
                                           std::vector<std::uint32_t>* rows) const {
  return platform::ShownFileNames(pattern, listed, rows);
}

ShownTree SystemBrowsing::ReadShownTree(const std::u16string& folder, const std::u16string& pattern,
                                        const std::function<bool()>& keep_going, std::size_t step) const {
  return platform::ReadShownTree(folder, pattern, keep_going, step);
}

std::vector<std::u16string> SystemBrowsing::ListSubfolders(const std::u16string& folder,
                                                           const std::function<void()>& pause,
                                                           std::size_t pause_every) const {
  return platform::ListFolder(folder, EntryKind::kFolders, pause, pause_every);
}

void SystemBrowsing::SortByName(std::vector<std::u16string>& names) const { platform::SortByName(names); }

bool SystemBrowsing::PathExists(const std::u16string& path) const { return platform::PathExists(path); }

// Reports by throwing, so returning at all means that the path is a folder.
void SystemBrowsing::CheckIsFolder(const std::u16string& path) const { platform::CheckIsFolder(path); }

bool SystemBrowsing::IsPlainFile(const std::u16string& path) const { return platform::IsPlainFile(path); }

FileFacts SystemBrowsing::ReadFileFacts(const std::u16string& path) const { return platform::ReadFileFacts(path); }

std::shared_future<bool> SystemBrowsing::HoldsPlainFileAside(const std::u16string& folder) const {
  // The folder is captured by value, since the task may outlive the caller's string. A folder that
  // cannot be opened yields false, not an error.
  return RunAside([folder] { return HoldsPlainFile(folder); });
}

}  // namespace sorvel::platform
