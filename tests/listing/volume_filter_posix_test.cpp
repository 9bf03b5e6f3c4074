/*
 * Checks which mounted file systems IsUserVolume offers to the user, judged from mount point, type
 * and read-only flag alone, so nothing has to be mounted.
 */
#include "listing/volume_filter.h"

#include <gtest/gtest.h>

namespace sorvel::platform {
namespace {

struct VolumeCase {
  const char* name;
  const char* root;
  const char* fs_type;
  bool read_only;
  bool listed;
};

TEST(IsUserVolume, Cases) {
  // Neither the type nor the flag decides alone: vfat is listed at /media/u/USB but not at
  // /boot/efi, and a read-only disc below /media is listed while a read-only /usr is not. The root
  // is listed even as an overlay.
  const VolumeCase cases[] = {
      {"root_always", "/", "overlay", false, true},
      {"home", "/home", "ext4", false, true},
      {"usb_stick", "/media/u/USB", "vfat", false, true},
      {"cdrom_read_only", "/media/u/CD", "iso9660", true, true},
      {"mnt", "/mnt/data", "xfs", false, true},
      {"run_media", "/run/media/u/DISK", "exfat", false, true},
      {"proc", "/proc", "proc", false, false},
      {"sys", "/sys", "sysfs", false, false},
      {"dev_shm", "/dev/shm", "tmpfs", false, false},
      {"run_user", "/run/user/1000", "tmpfs", false, false},
      {"snap", "/snap/core/1", "squashfs", true, false},
      {"boot_efi", "/boot/efi", "vfat", false, false},
      {"etc_hosts_bind", "/etc/hosts", "ext4", false, false},
      {"read_only_system", "/usr", "ext4", true, false},
      {"cgroup", "/sys/fs/cgroup", "cgroup2", false, false},
      {"media_prefix_only", "/mediafiles", "ext4", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsUserVolume(c.root, c.fs_type, c.read_only), c.listed);
  }
}

}  // namespace
}  // namespace sorvel::platform
