/*
 * Takes the identity, size and times of files with statx, from an open descriptor or from a name
 * in a folder. Both ways fill the stamp through StampOf, so their results can be compared.
 */
#include "copying/copy_stamp.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "core/messages.h"
#include "system/posix.h"

namespace sorvel::platform {
namespace {

std::int64_t Nanoseconds(const struct statx_timestamp& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

CopyStamp StampOf(const struct statx& st) {
  CopyStamp stamp;
  // Major 8 and minor 1 give 34359738369.
  stamp.device = (static_cast<std::uint64_t>(st.stx_dev_major) << 32) | st.stx_dev_minor;
  stamp.inode = st.stx_ino;
  stamp.size = st.stx_size;
  stamp.mtime_ns = Nanoseconds(st.stx_mtime);
  stamp.ctime_ns = Nanoseconds(st.stx_ctime);
  // Some file systems report no birth time; the field then stays as CopyStamp initialises it.
  if ((st.stx_mask & STATX_BTIME) != 0) stamp.btime_ns = Nanoseconds(st.stx_btime);
  return stamp;
}

constexpr unsigned kWanted = STATX_BASIC_STATS | STATX_BTIME;

}  // namespace

std::optional<FolderId> FolderIdOfDescriptor(int fd) {
  struct statx st {};
  // Only the inode is asked for, as statx fills in the device numbers without a mask bit.
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_INO, &st) != 0) return std::nullopt;
  const CopyStamp stamp = StampOf(st);
  return FolderId{stamp.device, stamp.inode};
}

CopyStamp StampOfDescriptor(int fd, const std::string& path) {
  struct statx st {};
  if (::statx(fd, "", AT_EMPTY_PATH, kWanted, &st) != 0) FailOn(errno, msg::kCannotRead, path);
  return StampOf(st);
}

std::optional<StampAt> StampOfName(int dir_fd, const std::string& name, const std::string& path) {
  struct statx st {};
  // A link is stamped itself, not its target, and so comes back as not regular.
  if (::statx(dir_fd, name.c_str(), AT_SYMLINK_NOFOLLOW, kWanted, &st) != 0) {
    if (errno == ENOENT) return std::nullopt;
    FailOn(errno, msg::kCannotLookUp, path);
  }
  return StampAt{.stamp = StampOf(st), .regular = S_ISREG(st.stx_mode)};
}

}  // namespace sorvel::platform
