#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "listing/file_listing.h"
#include "listing/file_lookup.h"

namespace sorvel::platform {

/// What the window's lists and handlers read of the folders they show: the listings of a
/// folder's files and subfolders, their order, and the tests and facts of single paths. Each
/// call is as the free function of the same name (file_listing.h, file_lookup.h, name_order.h).
class Browsing {
 public:
  virtual ~Browsing() = default;

  virtual PackedNames ReadFolderFiles(const std::u16string& folder, const std::function<void()>& pause,
                                      std::size_t pause_every) const = 0;
  virtual PackedNames ShownFileNames(const std::u16string& pattern, const PackedNames& listed,
                                     std::vector<std::uint32_t>* rows) const = 0;
  virtual ShownTree ReadShownTree(const std::u16string& folder, const std::u16string& pattern,
                                  const std::function<bool()>& keep_going, std::size_t step) const = 0;
  /// The subfolders of `folder`, as ListFolder gives them (EntryKind::kFolders).
  virtual std::vector<std::u16string> ListSubfolders(const std::u16string& folder,
                                                     const std::function<void()>& pause,
                                                     std::size_t pause_every) const = 0;
  virtual void SortByName(std::vector<std::u16string>& names) const = 0;

  virtual bool PathExists(const std::u16string& path) const = 0;
  virtual void CheckIsFolder(const std::u16string& path) const = 0;
  virtual bool IsPlainFile(const std::u16string& path) const = 0;
  virtual FileFacts ReadFileFacts(const std::u16string& path) const = 0;
  /// HoldsPlainFile asked on a thread of its own (RunAside, slow_mount.h): a mount that does not
  /// answer holds up nobody. The call holds nothing of this object, which it may outlive.
  virtual std::shared_future<bool> HoldsPlainFileAside(const std::u16string& folder) const = 0;
};

/// The system's own folders, through the free functions.
class SystemBrowsing final : public Browsing {
 public:
  PackedNames ReadFolderFiles(const std::u16string& folder, const std::function<void()>& pause,
                              std::size_t pause_every) const override;
  PackedNames ShownFileNames(const std::u16string& pattern, const PackedNames& listed,
                             std::vector<std::uint32_t>* rows) const override;
  ShownTree ReadShownTree(const std::u16string& folder, const std::u16string& pattern,
                          const std::function<bool()>& keep_going, std::size_t step) const override;
  std::vector<std::u16string> ListSubfolders(const std::u16string& folder, const std::function<void()>& pause,
                                             std::size_t pause_every) const override;
  void SortByName(std::vector<std::u16string>& names) const override;
  bool PathExists(const std::u16string& path) const override;
  void CheckIsFolder(const std::u16string& path) const override;
  bool IsPlainFile(const std::u16string& path) const override;
  FileFacts ReadFileFacts(const std::u16string& path) const override;
  std::shared_future<bool> HoldsPlainFileAside(const std::u16string& folder) const override;
};

}  // namespace sorvel::platform
