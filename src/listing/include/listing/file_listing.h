#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvel::platform {

/// Names packed one after another into one buffer, in order: a million names cost two
/// allocations instead of a million.
class PackedNames {
 public:
  PackedNames() : starts_{0} {}
  void Append(std::u16string_view name) {
    chars_.insert(chars_.end(), name.begin(), name.end());
    starts_.push_back(chars_.size());
  }
  void Reserve(std::size_t names, std::size_t chars) {
    starts_.reserve(names + 1);
    chars_.reserve(chars);
  }
  std::size_t size() const { return starts_.size() - 1; }
  std::size_t chars() const { return chars_.size(); }
  std::u16string_view Name(std::size_t i) const {
    return {chars_.data() + starts_[i], starts_[i + 1] - starts_[i]};
  }

 private:
  std::vector<char16_t> chars_;
  std::vector<std::size_t> starts_;  ///< where each name begins, then where the last one ends
};

/// The files of a folder as the file list reads them: everything in it that is not a folder,
/// hidden and special files included, in the order the folder gives them. `pause`, when given,
/// runs after every `pause_every` entries read. Throws std::system_error when the folder cannot
/// be read.
PackedNames ReadFolderFiles(const std::u16string& folder, const std::function<void()>& pause = {},
                            std::size_t pause_every = 0);

/// A row of ShownFileNames' `rows`: the listed name is not shown.
inline constexpr std::uint32_t kNotShown = UINT32_MAX;

/// The names of `listed` that the file list shows for `pattern` ("*" and "?", several separated
/// by ";", see Wildcard), in the user's name order (name_order.h). `rows`, when given, receives
/// the row each listed name is shown at, in the order of `listed`, or kNotShown.
PackedNames ShownFileNames(const std::u16string& pattern, const PackedNames& listed,
                           std::vector<std::uint32_t>* rows = nullptr);

/// What the file list shows of a folder with the files of every folder below it.
struct ShownTree {
  PackedNames names;  ///< paths below the folder ("2003/a.jpg"), each folder's own files first
  std::vector<std::u16string> unread_folders;  ///< folders below that could not be read
  bool complete = true;  ///< false when `keep_going` ended the reading early
};

/// The files of `folder` and of the folders below it that `pattern` matches, as ListTree walks
/// them (tree_listing.h). `keep_going` runs after every `step` entries read; when it gives false
/// the reading ends there. Throws std::system_error when the folder itself cannot be read.
ShownTree ReadShownTree(const std::u16string& folder, const std::u16string& pattern,
                        const std::function<bool()>& keep_going = {}, std::size_t step = 0);

}  // namespace sorvel::platform
