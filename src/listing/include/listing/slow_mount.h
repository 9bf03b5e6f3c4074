#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <vector>

namespace sorvel::platform {

/// One line of the mount table, read without touching the mounted file system.
struct MountEntry {
  std::string root;     ///< the mount point ("C:\" for a drive on Windows)
  std::string fs_type;  ///< "ext4", "fuse.sshfs", "nfs4"; on Windows the drive's type ("fixed", "remote")
  bool read_only = false;
};

/// The process's mounts from /proc/self/mountinfo, in its order; on Windows the drives, from A:
/// to Z: (GetLogicalDrives, GetDriveTypeW). Reading the table asks no file system anything, so a
/// mount whose server does not answer holds nothing up here.
std::vector<MountEntry> ReadMountTable();

/// Runs `call` on a thread of its own and gives its result to come. A call into a file system
/// whose server does not answer (a dead NFS or FUSE mount) may never return; the thread is then
/// left waiting, the caller is not, and the process still ends when it ends.
std::shared_future<bool> RunAside(std::function<bool()> call);

/// For each path, whether the file system under it answers statfs (GetDiskFreeSpaceExW) within `wait` (all asked at
/// once, so the wait is shared). A path that does not answer in time counts as not ready.
std::vector<bool> AnswerWithin(const std::vector<std::string>& paths, std::chrono::milliseconds wait);

}  // namespace sorvel::platform
