#pragma once

// Windows only: included by the Windows sources alone.
#include "system/win32.h"

#include <cstdint>
#include <optional>
#include <string>

#include "copying/folder_id.h"
#include "engine/file_system.h"

namespace sorvel::platform {

/// The volume's serial number and the file's ID, from the open file or folder `file`: one number
/// per volume, one per file on it, as the file system keeps them. Nothing when they cannot be read.
std::optional<FolderId> IdOfHandle(HANDLE file);

/// The file's number on its volume where it fits in 64 bits, as IdOfHandle gives it, without the
/// volume's serial number (which is slow to ask for on some systems).
std::optional<std::uint64_t> FileNumberOf(HANDLE file);

/// The stamp of the open file `file`: the volume and file ID as the device and inode, its size,
/// its last write, change and creation times (nanoseconds since 1970); `volume` is the serial
/// number of the volume when it is known. Throws std::system_error naming `path` when they cannot
/// be read.
CopyStamp StampOfHandle(HANDLE file, const std::string& path, std::optional<std::uint64_t> volume = std::nullopt);

/// The stamp of what stands at `path` (a reparse point itself, not what it leads to), and
/// whether it is a regular file; nothing when nothing stands there. Throws std::system_error
/// on any other failure.
std::optional<StampAt> StampOfPath(const std::u16string& path);

}  // namespace sorvel::platform
