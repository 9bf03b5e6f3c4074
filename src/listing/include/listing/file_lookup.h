#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/file_info_text.h"

namespace sorvel::platform {

/// Size and attributes of what stands at `path` (links followed; a dangling link describes
/// itself). ReadOnly: the user may not write it. Hidden: its name begins with ".". System: a
/// device, pipe or socket. Archive is never set here. Throws std::system_error.
struct FileFacts {
  std::uint64_t size = 0;
  FileAttr attr;
};
FileFacts ReadFileFacts(const std::u16string& path);

/// A regular file, not hidden (the lookup of a double-click and of a drop's first path).
bool IsPlainFile(const std::u16string& path);

/// The file name when anything but a folder stands at `path` (hidden and special files
/// included), else empty.
std::u16string FoundFileName(const std::u16string& path);

/// The existence test: true when a file or folder stands at `path`, false when nothing does.
/// Throws std::system_error when the path cannot be examined (a folder on the way not readable).
bool PathExists(const std::u16string& path);

/// One pass over a folder: the names of everything in it that is not a folder (hidden and
/// special files included; a name that is not valid UTF-8 keeps its bytes, see TextOfSystemBytes),
/// or of its subfolders. `pause`, when given, runs after every `pause_every` entries read.
/// Throws std::system_error when the folder cannot be read.
enum class EntryKind { kFiles, kFolders };
std::vector<std::u16string> ListFolder(const std::u16string& folder, EntryKind kind,
                                       const std::function<void()>& pause = {},
                                       std::size_t pause_every = 0);

/// The same pass, each name handed to `each` as it is read; the view lasts for the call only.
using ListedNameFn = std::function<void(std::u16string_view name)>;
void ListFolderNames(const std::u16string& folder, EntryKind kind, const ListedNameFn& each,
                     const std::function<void()>& pause = {}, std::size_t pause_every = 0);

/// Whether the folder holds at least one plain file (regular, not hidden); false when it cannot
/// be read.
bool HoldsPlainFile(const std::u16string& folder);

/// Throws std::system_error unless a folder stands at `path`.
void CheckIsFolder(const std::u16string& path);

}  // namespace sorvel::platform
