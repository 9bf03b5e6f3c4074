#include "listing/tree_listing.h"

#include <utility>

#include "core/messages.h"
#include "core/utf.h"
#include "listing/name_order.h"
#include "system/path.h"
#include "system/win32.h"

namespace sorvel::platform {
namespace {

// A folder link, a junction or a volume mounted in a folder: a reparse point that is a folder.
bool IsFolderLink(const WIN32_FIND_DATAW& entry) {
  return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// A volume mounted in a folder (a mount point whose target is a volume), rather than a link to
// another folder.
bool IsMountedVolume(const std::u16string& path) {
  wchar_t volume[64] = {};
  std::wstring folder = LongPath(path);
  folder.push_back(L'\\');
  return ::GetVolumeNameForVolumeMountPointW(folder.c_str(), volume, 64) != 0;
}

}  // namespace

TreeListing ListTree(const std::u16string& root, const Wildcard& pattern, const std::function<bool()>& pause,
                     std::size_t pause_every, Mounts mounts) {
  if (root.find(u'\0') != std::u16string::npos) ThrowWin32(ERROR_INVALID_NAME, msg::kCannotOpenFolder + ToUtf8(root));
  const std::u16string separator = PathSeparator();
  TreeListing listing;
  // Last in, first out: a folder's subfolders go on in reverse so the first is read next. Each is
  // its path relative to the root, "" for the root.
  std::vector<std::u16string> pending{std::u16string()};
  std::size_t read = 0;
  std::vector<std::u16string> names;
  std::vector<std::u16string> folders;
  while (!pending.empty()) {
    const std::u16string here = std::move(pending.back());
    pending.pop_back();
    const bool is_root = here.empty();
    const std::u16string path = is_root ? root : JoinPath(root, here);
    names.clear();
    folders.clear();
    bool stopped = false;
    const bool whole = ForEachFolderEntry(path, [&](const WIN32_FIND_DATAW& entry) {
      if (pause && pause_every > 0 && ++read % pause_every == 0 && !pause()) {
        stopped = true;
        return false;
      }
      std::u16string name(reinterpret_cast<const char16_t*>(entry.cFileName));
      if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        if (pattern.MatchesAll() || pattern.Matches(name)) names.push_back(std::move(name));
        return true;
      }
      // Hidden folders are not entered, nor links to folders; another volume only when asked.
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) return true;
      if (IsFolderLink(entry) &&
          (mounts == Mounts::kOwnOnly || !IsMountedVolume(JoinPath(path, name)))) {
        return true;
      }
      folders.push_back(std::move(name));
      return true;
    });
    if (stopped) {
      listing.complete = false;
      return listing;
    }
    if (!whole) {
      if (is_root) ThrowWin32(::GetLastError(), msg::kCannotOpenFolder + ToUtf8(root));
      listing.unread_folders.push_back(here);
      if (names.empty() && folders.empty()) continue;
    }
    // In the order of the folder's own listing, for its files and for its folders.
    const std::u16string prefix = is_root ? std::u16string() : here + separator;
    SortByName(names);
    for (std::u16string& name : names) listing.files.push_back(prefix + name);
    SortByName(folders);
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) pending.push_back(prefix + *it);
  }
  return listing;
}

}  // namespace sorvel::platform
