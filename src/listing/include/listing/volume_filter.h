#pragma once

#include <string_view>

namespace sorvel::platform {

/// Whether a mount belongs in the drive list: "/" always; otherwise a real file system that is
/// not a pseudo or system mount, and not read-only unless it is removable media (/media, /mnt).
/// On Windows every drive that has a root.
bool IsUserVolume(std::string_view root, std::string_view fs_type, bool read_only);

}  // namespace sorvel::platform
