#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/file_system.h"

namespace sorvel::platform {

/// A folder as it was found, to tell it from one put in its place since.
struct FolderId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FolderId&) const = default;
};

/// The identity of the open folder `fd`, or nothing when it cannot be read.
std::optional<FolderId> FolderIdOfDescriptor(int fd);

/// The stamp of the open file `fd` (its device, inode, size and times; the birth time where the
/// file system keeps one). Throws std::system_error naming `path` when it cannot be read.
CopyStamp StampOfDescriptor(int fd, const std::string& path);

/// The stamp of what stands under `name` in the open folder `dir_fd`, links not followed, and
/// whether it is a regular file; nothing when nothing stands there. Throws std::system_error
/// naming `path` on any other failure.
struct StampAt {
  CopyStamp stamp;
  bool regular = false;
};
std::optional<StampAt> StampOfName(int dir_fd, const std::string& name, const std::string& path);

}  // namespace sorvel::platform
