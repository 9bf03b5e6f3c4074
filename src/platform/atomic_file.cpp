#include "platform/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>

#include "core/failure.h"
#include "platform/process_tag.h"

namespace sorvel::platform {
namespace {

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now so that a failure of close (a delayed write error) is seen.
  int Close() {
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

void WriteAll(int fd, std::string_view bytes, const std::string& what) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno, what);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string ReadAll(int fd, std::size_t size_hint, std::size_t max_bytes, const std::string& what) {
  // One byte more than the limit is room enough to see that a file is above it.
  const std::size_t room = max_bytes < std::numeric_limits<std::size_t>::max() ? max_bytes + 1 : max_bytes;
  std::string bytes;
  bytes.resize(std::min(size_hint, max_bytes) + 1);
  std::size_t used = 0;
  for (;;) {
    if (used == bytes.size()) {
      // A file that grows while it is read is held to the same limit.
      if (used > max_bytes) throw FileTooLarge(used, what);
      bytes.resize(std::min(bytes.size() * 2, room));
    }
    const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno, "cannot read " + what);
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  if (used > max_bytes) throw FileTooLarge(used, what);
  bytes.resize(used);
  return bytes;
}

std::string Hex(std::uint64_t v) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i, v >>= 4) out[static_cast<std::size_t>(i)] = kDigits[v & 0xF];
  return out;
}

std::uint64_t TempSuffix(int attempt) {
  std::uint64_t v = 0;
  if (getrandom(&v, sizeof v, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof v)) {
    v = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }
  return v ^ static_cast<std::uint64_t>(attempt);
}

constexpr std::string_view kTempSuffix = ".tmp";

// Temporary files are named ".<name>.<process tag>.<random>.tmp".
std::string TempPrefix(const std::string& base) { return "." + base + "."; }

// A save killed before its rename leaves its temporary file behind; the next save into the folder
// removes those of processes that have ended, and only those.
void RemoveLeftTemporaryFiles(const std::string& folder, const std::string& base) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  const std::string prefix = TempPrefix(base);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (!name.starts_with(prefix) || !name.ends_with(kTempSuffix)) continue;
    std::string_view middle = name.substr(prefix.size(), name.size() - prefix.size() - kTempSuffix.size());
    const std::size_t dot = middle.rfind('.');
    if (dot == std::string_view::npos || !TagOfEndedProcess(middle.substr(0, dot))) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
      static_cast<void>(::unlinkat(::dirfd(dir), entry->d_name, 0));
    }
  }
  ::closedir(dir);
}

void WriteAt(int fd, std::string_view bytes, const std::string& what) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno, what);
    }
    if (n == 0) ThrowErrno(EIO, what);
    done += static_cast<std::size_t>(n);
  }
}

// A folder that refuses new files while the file in it may be written (a shared install: a folder
// of root's, a settings file the users may write) leaves no atomic replacement; the file is
// rewritten where it stands instead, so that the one file everybody reads is the one saved. Room
// for a longer text is taken before a byte changes, so a full disk or a size limit fails first;
// a failure after that writes the old bytes back. Only a crash in the middle can leave it cut.
void WriteInPlace(const std::string& target, std::string_view bytes, int temp_errno,
                  const std::string& folder, const std::string& what) {
  const std::string failed = "cannot write " + what + " in place " + target;
  const int raw = ::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (raw < 0) ThrowErrno(temp_errno, "cannot create a temporary file in " + folder);
  Fd fd(raw);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) ThrowErrno(errno, failed);
  const std::string old = ReadAll(fd.get(), static_cast<std::size_t>(st.st_size),
                                  std::numeric_limits<std::size_t>::max(), what + " " + target);
  const auto size = static_cast<off_t>(bytes.size());
  if (bytes.size() > old.size()) {
    // Not every file system can reserve blocks; the extension below still meets a size limit.
    if (::fallocate(fd.get(), FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP && errno != ENOSYS) {
      ThrowErrno(errno, failed);
    }
    if (::ftruncate(fd.get(), size) != 0) ThrowErrno(errno, failed);
  }
  try {
    WriteAt(fd.get(), bytes, failed);
    if (::ftruncate(fd.get(), size) != 0) ThrowErrno(errno, failed);
    if (::fsync(fd.get()) != 0) ThrowErrno(errno, failed);
    if (::fstat(fd.get(), &st) != 0) ThrowErrno(errno, failed);
    if (st.st_size != size) ThrowErrno(EIO, failed);
  } catch (...) {
    const int saved = errno;
    try {
      WriteAt(fd.get(), old, failed);
    } catch (...) {
      // The failure that stopped the save is the one reported.
    }
    static_cast<void>(::ftruncate(fd.get(), static_cast<off_t>(old.size())));
    static_cast<void>(::fsync(fd.get()));
    errno = saved;
    throw;
  }
  if (fd.Close() != 0) ThrowErrno(errno, failed);
}

}  // namespace

FileTooLarge::FileTooLarge(std::uint64_t size, const std::string& what)
    : std::system_error(EFBIG, std::generic_category(), what + " holds " + std::to_string(size) + " bytes"),
      size_(size) {}

std::optional<std::string> ReadWholeFile(const std::string& path, const std::string& what,
                                         std::size_t max_bytes) {
  const int raw = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (raw < 0) {
    // A path through something that is not a folder names no file either.
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    ThrowErrno(errno, "cannot open " + what + " " + path);
  }
  Fd fd(raw);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) ThrowErrno(errno, "cannot read " + what + " " + path);
  if (S_ISDIR(st.st_mode)) ThrowErrno(EISDIR, what + " is a folder: " + path);
  if (!S_ISREG(st.st_mode)) ThrowErrno(EINVAL, what + " is not a regular file: " + path);
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (size > max_bytes) throw FileTooLarge(size, what + " " + path);
  return ReadAll(fd.get(), static_cast<std::size_t>(size), max_bytes, what + " " + path);
}

void SaveFileAtomically(const std::string& path, std::string_view bytes, const std::string& what) {
  std::string target = path;
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
  }
  bool exists = ::stat(target.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) ThrowErrno(errno, "cannot write " + what + " " + target);
  if (exists) {
    if (S_ISDIR(st.st_mode)) ThrowErrno(EISDIR, what + " is a folder: " + target);
    if (!S_ISREG(st.st_mode)) ThrowErrno(EINVAL, what + " is not a regular file: " + target);
    // A file that may not be written stays as it is, as it would with an in-place write.
    const int probe = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (probe < 0) ThrowErrno(errno, "cannot write " + what + " " + target);
    ::close(probe);
  }

  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);

  RemoveLeftTemporaryFiles(folder, base);
  std::string temp;
  int raw = -1;
  const std::string tag = ProcessTag();
  for (int attempt = 0; attempt < 100 && raw < 0; ++attempt) {
    temp = folder + "/" + TempPrefix(base) + tag + "." + Hex(TempSuffix(attempt)) + std::string(kTempSuffix);
    raw = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (raw < 0 && (errno == EACCES || errno == EPERM) && exists) {
      WriteInPlace(target, bytes, errno, folder, what);
      return;
    }
    if (raw < 0 && errno != EEXIST) ThrowErrno(errno, "cannot create a temporary file in " + folder);
  }
  if (raw < 0) ThrowErrno(EEXIST, "cannot create a temporary file in " + folder);

  Fd fd(raw);
  try {
    // Failing to copy the old file's permissions does not stop the save.
    if (exists) static_cast<void>(::fchmod(fd.get(), st.st_mode & 07777));
    WriteAll(fd.get(), bytes, "cannot write " + what + " " + target);
    if (::fsync(fd.get()) != 0) ThrowErrno(errno, "cannot write " + what + " " + target);
    if (fd.Close() != 0) ThrowErrno(errno, "cannot write " + what + " " + target);
    if (::rename(temp.c_str(), target.c_str()) != 0) {
      ThrowErrno(errno, "cannot replace " + what + " " + target);
    }
  } catch (...) {
    const int saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    throw;
  }
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) ThrowErrno(errno, "cannot sync the folder of " + what + " " + target);
  Fd dir_fd(dir);
  if (::fsync(dir_fd.get()) != 0) ThrowErrno(errno, "cannot sync the folder of " + what + " " + target);
}

}  // namespace sorvel::platform
