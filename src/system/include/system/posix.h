#pragma once

// The POSIX primitives: only POSIX sources include this header; system/files.h has what both
// systems share.

#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <string_view>

#include "system/files.h"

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

/// A name that begins with "." is hidden.
inline bool IsHiddenName(std::string_view name) { return name.starts_with('.'); }

/// The normal-file rule: a regular file (links followed) whose name is not hidden.
inline bool IsNormalFile(std::string_view name, const struct stat& st) {
  return !name.empty() && !IsHiddenName(name) && S_ISREG(st.st_mode);
}

}  // namespace sorvel::platform
