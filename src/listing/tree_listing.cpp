#include "listing/tree_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "core/failure.h"
#include "core/messages.h"
#include "listing/name_order.h"
#include "system/posix.h"
#include "system/system_path.h"

namespace sorvel::platform {
namespace {

enum class Kind { kFile, kFolder, kSkipped };

// Folders are entered only when they are folders themselves; a link to one is left out whole.
Kind KindOf(int dir_fd, const dirent& e) {
  unsigned char type = e.d_type;
  if (type == DT_UNKNOWN) {
    struct stat st {};
    if (::fstatat(dir_fd, e.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return Kind::kFile;
    if (S_ISDIR(st.st_mode)) return Kind::kFolder;
    if (!S_ISLNK(st.st_mode)) return Kind::kFile;
    type = DT_LNK;
  }
  if (type == DT_DIR) return Kind::kFolder;
  if (type != DT_LNK) return Kind::kFile;
  struct stat target {};
  // A dangling link is listed as the folder's listing shows it: as a file.
  if (::fstatat(dir_fd, e.d_name, &target, 0) != 0) return Kind::kFile;
  return S_ISDIR(target.st_mode) ? Kind::kSkipped : Kind::kFile;
}

std::u16string Widen(std::string_view bytes) {
  if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; })) {
    return std::u16string(bytes.begin(), bytes.end());  // most names are ASCII: no decoding
  }
  return TextOfSystemBytes(bytes);
}

// A folder still to read: its path from the root, as bytes for the system and as text, and
// the device of the folder it is in.
struct Pending {
  std::string bytes;
  std::u16string text;
  std::optional<dev_t> parent_device;
};

// File systems that show the kernel's state rather than files (the process table, devices,
// control groups, automount points): a tree below the root's folder is not walked into them.
bool ShowsKernelState(int fd) {
  struct statfs fs {};
  if (::fstatfs(fd, &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case PROC_SUPER_MAGIC: case SYSFS_MAGIC: case DEVPTS_SUPER_MAGIC: case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC: case DEBUGFS_MAGIC: case TRACEFS_MAGIC: case SECURITYFS_MAGIC:
    case SELINUX_MAGIC: case PSTOREFS_MAGIC: case EFIVARFS_MAGIC: case BINFMTFS_MAGIC:
    case BPF_FS_MAGIC: case NSFS_MAGIC: case AUTOFS_SUPER_MAGIC:
      return true;
    default:
      return false;
  }
}

}  // namespace

TreeListing ListTree(const std::u16string& root, const Wildcard& pattern,
                     const std::function<bool()>& pause, std::size_t pause_every, Mounts mounts) {
  const std::string root_bytes = SystemPathOrThrow(root);
  const Fd root_fd(::open(root_bytes.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (root_fd.Get() < 0) ThrowErrno(errno, msg::kCannotOpenFolder + root_bytes);

  TreeListing listing;
  std::set<std::pair<dev_t, ino_t>> entered;
  // Last in, first out: a folder's subfolders go on in reverse so the first is read next.
  std::vector<Pending> pending;
  pending.push_back({".", u"", std::nullopt});
  std::size_t read = 0;
  std::vector<std::u16string> names;
  std::vector<std::u16string> folders;
  while (!pending.empty()) {
    const Pending here = std::move(pending.back());
    pending.pop_back();
    const bool is_root = here.text.empty();
    const int fd = ::openat(root_fd.Get(), here.bytes.c_str(),
                            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      if (is_root) ThrowErrno(errno, msg::kCannotOpenFolder + root_bytes);
      listing.unread_folders.push_back(here.text);
      continue;
    }
    DirStream dir(::fdopendir(fd));
    if (!dir) {
      const int err = errno;
      ::close(fd);
      if (is_root) ThrowErrno(err, msg::kCannotOpenFolder + root_bytes);
      listing.unread_folders.push_back(here.text);
      continue;
    }
    struct stat st {};
    std::optional<dev_t> device;
    if (::fstat(fd, &st) == 0) {
      if (!entered.insert({st.st_dev, st.st_ino}).second) continue;
      // Only a mount point lies on another device than the folder it is in; kept to its own,
      // the walk has every folder it enters on the root's device.
      if (here.parent_device && *here.parent_device != st.st_dev &&
          (mounts == Mounts::kOwnOnly || ShowsKernelState(fd))) {
        continue;
      }
      device = st.st_dev;
    }

    names.clear();
    folders.clear();
    const std::u16string prefix = is_root ? std::u16string() : here.text + u"/";
    for (;;) {
      if (pause && pause_every > 0 && ++read % pause_every == 0 && !pause()) {
        listing.complete = false;
        return listing;
      }
      errno = 0;
      const dirent* e = ::readdir(dir.get());
      if (e == nullptr) break;
      const std::string_view name(e->d_name);
      if (name == "." || name == "..") continue;
      switch (KindOf(fd, *e)) {
        case Kind::kFile: {
          std::u16string text = Widen(name);
          if (pattern.MatchesAll() || pattern.Matches(text)) names.push_back(std::move(text));
          break;
        }
        case Kind::kFolder:
          if (!IsHiddenName(name)) folders.push_back(Widen(name));
          break;
        case Kind::kSkipped:
          break;
      }
    }
    if (errno != 0) {
      if (is_root) ThrowErrno(errno, msg::kCannotReadFolder + root_bytes);
      listing.unread_folders.push_back(here.text);
    }
    // In the order of the folder's own listing, for its files and for its folders.
    SortByName(names);
    for (std::u16string& name : names) listing.files.push_back(prefix + name);
    SortByName(folders);
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
      // A name comes back from its text byte for byte, UTF-8 or not.
      const std::string bytes = SystemBytes(*it);
      pending.push_back({is_root ? bytes : here.bytes + "/" + bytes, prefix + *it, device});
    }
  }
  return listing;
}

}  // namespace sorvel::platform
