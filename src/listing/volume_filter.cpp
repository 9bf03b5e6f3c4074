/*
 * Decides whether a mount holds the user's files. The root is accepted at once, then listed
 * file-system types are refused wherever they are mounted. System folders and read-only mounts are
 * refused last, and only outside the removable places.
 */
#include "listing/volume_filter.h"

#include <array>

namespace sorvel::platform {
namespace {

// The slash check keeps whole components: "/media/usb" is under "/media", "/mediax" is not.
bool Under(std::string_view root, std::string_view top) {
  return root == top || (root.size() > top.size() && root.substr(0, top.size()) == top &&
                         root[top.size()] == '/');
}

}  // namespace

bool IsUserVolume(std::string_view root, std::string_view fs_type, bool read_only) {
  if (root == "/") return true;
  static constexpr std::array<std::string_view, 26> kPseudo = {
      "proc",     "sysfs",     "devtmpfs", "devpts",   "tmpfs",     "ramfs",      "cgroup",
      "cgroup2",  "securityfs", "pstore",  "bpf",      "debugfs",   "tracefs",    "configfs",
      "fusectl",  "mqueue",    "hugetlbfs", "autofs",  "binfmt_misc", "nsfs",     "efivarfs",
      "rpc_pipefs", "squashfs", "overlay", "fuse.portal", "fuse.gvfsd-fuse"};
  for (const auto t : kPseudo) {
    if (fs_type == t) return false;
  }
  static constexpr std::array<std::string_view, 7> kSystemTops = {"/proc", "/sys", "/dev", "/run",
                                                                  "/boot", "/snap", "/etc"};
  // Worked out before the system folders because "/run/media" lies under the refused "/run"; it
  // also lets read-only media through.
  const bool removable = Under(root, "/media") || Under(root, "/mnt") || Under(root, "/run/media");
  if (!removable) {
    for (const auto top : kSystemTops) {
      if (Under(root, top)) return false;
    }
    if (read_only) return false;
  }
  return true;
}

}  // namespace sorvel::platform
