#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sorvel::platform {

/// What a file system counts the length of a name in.
enum class NameUnit {
  kBytes,  ///< the bytes of the name (ext4, XFS, btrfs, tmpfs and most others)
  kUtf16,  ///< the UTF-16 units it stores the name in (exFAT, NTFS, FAT's long names)
};

/// How long a name may be in a folder, and what its length is counted in.
struct NameRule {
  NameUnit unit = NameUnit::kBytes;
  std::size_t limit = SIZE_MAX;  ///< SIZE_MAX where the file system sets none
};

/// The rule of the file system that holds the folder open at `dir`: its type from statfs, and
/// for FUSE the mount's type, subtype or source in /proc/self/mountinfo. A file system whose
/// type cannot be told counts bytes, which are never fewer than UTF-16 units. Throws when the
/// folder cannot be asked.
NameRule NameRuleOf(int dir, const std::string& folder);

/// A mount as /proc/self/mountinfo lists it.
struct MountEntry {
  std::string type;    ///< "ext4", "fuseblk", "fuse.fusefat"
  std::string source;  ///< "/dev/loop0", octal escapes undone
};
/// The last mount of the device `major:minor` in mountinfo text; nothing when none is of it.
std::optional<MountEntry> MountOfDevice(std::string_view mountinfo, unsigned major, unsigned minor);
/// The file system a boot sector's signature names ("exfat", "ntfs", "vfat"); empty for others.
std::string_view BootSectorType(std::string_view sector);
/// True for a file system type or FUSE subtype whose names are counted in UTF-16 units.
bool CountsUtf16(std::string_view type);

}  // namespace sorvel::platform
