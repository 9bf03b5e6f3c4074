#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "copying/folder_id.h"
#include "engine/file_system.h"

namespace sorvel::platform {

/// The identity of the open folder `fd`, or nothing when it cannot be read.
std::optional<FolderId> FolderIdOfDescriptor(int fd);

/// The stamp of the open file `fd` (its device, inode, size and times; the birth time where the
/// file system keeps one). Throws std::system_error naming `path` when it cannot be read.
CopyStamp StampOfDescriptor(int fd, const std::string& path);

/// The stamp of what stands under `name` in the open folder `dir_fd`, links not followed, and
/// whether it is a regular file; nothing when nothing stands there. Throws std::system_error
/// naming `path` on any other failure.
std::optional<StampAt> StampOfName(int dir_fd, const std::string& name, const std::string& path);

}  // namespace sorvel::platform
