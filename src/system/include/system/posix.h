#pragma once

#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <string_view>

#include "core/messages.h"

namespace sorvel::platform {

/// Owns one descriptor.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Fd& operator=(Fd&& other) noexcept;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd();
  int Get() const { return fd_; }
  void Reset(int fd = -1);
  /// Gives the descriptor up to the caller, who closes it.
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  /// Closes now and gives close's result, so that a delayed write error is seen.
  int Close();

 private:
  int fd_;
};

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
/// Owns one open folder stream.
using DirStream = std::unique_ptr<DIR, DirCloser>;

/// Throws std::system_error for errno `err`, naming what failed and the path.
[[noreturn]] void FailOn(int err, Message what, const std::string& path);

/// A name that begins with "." is hidden.
inline bool IsHiddenName(std::string_view name) { return name.starts_with('.'); }

/// The normal-file rule: a regular file (links followed) whose name is not hidden.
inline bool IsNormalFile(std::string_view name, const struct stat& st) {
  return !name.empty() && !IsHiddenName(name) && S_ISREG(st.st_mode);
}

/// The normal-file rule for the file at `path`, with the reason when it fails.
enum class FileKind {
  kNormal,      ///< a regular file (links followed) whose name is not hidden
  kHidden,      ///< hidden by its name, whatever it is
  kMissing,     ///< nothing can be found under the name (a dangling link included)
  kNotRegular,  ///< a folder, a device, a pipe or a socket
};
/// `lookup_error`, when given, takes errno of a lookup that failed (0 when none did).
FileKind ExamineFile(const std::string& path, int* lookup_error = nullptr);

/// The normal-file rule for the file at `path`; false when nothing can be found there.
inline bool IsNormalFileAt(const std::string& path) { return ExamineFile(path) == FileKind::kNormal; }

/// A fresh hidden name for a temporary file of `stem` (".stem-OWNER-RANDOM.tmp"); OWNER says which
/// process (pid namespace, pid, start time) on which machine and boot made it, so that a later
/// process can tell it was left.
std::string TempFileName(std::string_view stem);

/// True when `name` is a temporary name of `stem` whose process no longer runs: made on this
/// machine in an earlier boot, or in this boot and pid namespace by a process that has ended.
bool IsLeftTempFile(std::string_view name, std::string_view stem);

}  // namespace sorvel::platform
