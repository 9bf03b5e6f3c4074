#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>

#include "core/failure.h"
#include "core/utf.h"
#include "platform/system_path.h"

namespace sorvel::platform {
namespace {

constexpr std::size_t kChunk = std::size_t{1} << 20;
constexpr std::uint64_t kProgressStep = std::uint64_t{4} << 20;
constexpr int kTempNameTries = 64;

// Owns one descriptor.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Get() const { return fd_; }
  void Reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// The temporary copy; a named one is removed unless it was committed.
struct TempFile {
  TempFile() = default;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (!named_path.empty()) ::unlink(named_path.c_str());
  }
  Fd fd;
  std::string named_path;  ///< empty for an unnamed O_TMPFILE inode
};

[[noreturn]] void Fail(int err, const std::string& what, const std::string& path) {
  ThrowErrno(err, what + " " + path);
}

std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string LastComponent(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string RandomHex() {
  std::random_device device;
  std::uniform_int_distribution<std::uint64_t> pick;
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(pick(device)));
  return text;
}

void OpenTemp(const std::string& folder, mode_t mode, TempFile& temp) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (fd >= 0) {
    temp.fd.Reset(fd);
    return;
  }
  // File systems without unnamed temporary files get a hidden name that nothing else can hold.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    Fail(errno, "cannot create a file in", folder);
  }
  for (int attempt = 0; attempt < kTempNameTries; ++attempt) {
    const std::string path = folder + "/.sorvel-" + RandomHex() + ".tmp";
    const int named = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (named >= 0) {
      temp.fd.Reset(named);
      temp.named_path = path;
      return;
    }
    if (errno != EEXIST) Fail(errno, "cannot create a file in", folder);
  }
  Fail(EEXIST, "no free temporary name in", folder);
}

// A file with fewer allocated blocks than its size has holes worth keeping.
bool LooksSparse(const struct stat& st) {
  return static_cast<std::uint64_t>(st.st_blocks) * 512 < static_cast<std::uint64_t>(st.st_size);
}

// Moves one source file's bytes into the temporary copy, each byte to its own offset.
class DataCopier {
 public:
  DataCopier(int src, int dst, std::function<char*()> buffer, std::uint64_t size, const CopyProgressFn& progress,
             const std::string& from, const std::string& to)
      : src_(src), dst_(dst), buffer_(std::move(buffer)), size_(size), progress_(progress), from_(from), to_(to) {}

  void CopyAll(bool sparse) {
    if (size_ > kChunk) ::posix_fadvise(src_, 0, 0, POSIX_FADV_SEQUENTIAL);
    if (!sparse) {
      Range(0, size_);
      return;
    }
    std::uint64_t offset = 0;
    while (offset < size_) {
      const off_t data = ::lseek(src_, static_cast<off_t>(offset), SEEK_DATA);
      if (data < 0) {
        if (errno == ENXIO) break;  // only a hole is left
        if (errno != EINVAL && errno != EOPNOTSUPP) Fail(errno, "cannot read", from_);
        Range(offset, size_);
        break;
      }
      const off_t hole = ::lseek(src_, data, SEEK_HOLE);
      if (hole < 0) Fail(errno, "cannot read", from_);
      const std::uint64_t end = std::min<std::uint64_t>(static_cast<std::uint64_t>(hole), size_);
      Range(static_cast<std::uint64_t>(data), end);
      offset = end;
    }
    if (::ftruncate(dst_, static_cast<off_t>(size_)) != 0) Fail(errno, "cannot write", to_);
  }

 private:
  void Range(std::uint64_t begin, std::uint64_t end) {
    std::uint64_t offset = begin;
    while (offset < end) {
      const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, end - offset));
      std::size_t n = copy_range_ ? KernelCopy(offset, want) : 0;
      if (!copy_range_) n = ReadWrite(offset, want);  // also when the kernel has just declined
      if (n == 0) Fail(EIO, "source file became shorter during the copy:", from_);
      offset += n;
      if (progress_ && offset >= next_report_) {
        progress_(offset, size_);
        next_report_ = offset + kProgressStep;
      }
    }
  }

  // In-kernel copy, faster here than a read/write loop; gives 0 when the kernel declines it.
  std::size_t KernelCopy(std::uint64_t offset, std::size_t want) {
    for (;;) {
      auto in = static_cast<off_t>(offset);
      auto out = static_cast<off_t>(offset);
      const ssize_t n = ::copy_file_range(src_, &in, dst_, &out, want, 0);
      if (n > 0) return static_cast<std::size_t>(n);
      if (n == 0) Fail(EIO, "source file became shorter during the copy:", from_);
      if (errno == EINTR) continue;
      if (errno == EXDEV || errno == EOPNOTSUPP || errno == EINVAL || errno == ENOSYS) {
        copy_range_ = false;
        return 0;
      }
      Fail(errno, "cannot write", to_);
    }
  }

  std::size_t ReadWrite(std::uint64_t offset, std::size_t want) {
    for (;;) {
      const ssize_t n = ::pread(src_, buffer_(), want, static_cast<off_t>(offset));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) Fail(errno, "cannot read", from_);
      WriteAll(buffer_(), static_cast<std::size_t>(n), static_cast<off_t>(offset));
      return static_cast<std::size_t>(n);
    }
  }

  void WriteAll(const char* data, std::size_t size, off_t offset) {
    while (size > 0) {
      const ssize_t n = ::pwrite(dst_, data, size, offset);
      if (n < 0) {
        if (errno == EINTR) continue;
        Fail(errno, "cannot write", to_);
      }
      if (n == 0) Fail(ENOSPC, "cannot write", to_);
      data += n;
      size -= static_cast<std::size_t>(n);
      offset += n;
    }
  }

  int src_;
  int dst_;
  std::function<char*()> buffer_;
  std::uint64_t size_;
  const CopyProgressFn& progress_;
  const std::string& from_;
  const std::string& to_;
  std::uint64_t next_report_ = kProgressStep;
  bool copy_range_ = true;
};

// Links an unnamed temporary file under the name; gives false when the name is taken.
bool LinkUnnamed(int fd, const std::string& to, bool& by_fd_refused) {
  if (!by_fd_refused) {
    // Linking the descriptor itself spares the walk through /proc.
    if (::linkat(fd, "", AT_FDCWD, to.c_str(), AT_EMPTY_PATH) == 0) return true;
    if (errno == EEXIST) return false;
    // Older kernels let only CAP_DAC_READ_SEARCH do that, and say ENOENT to everyone else.
    if (errno != ENOENT && errno != EPERM && errno != EINVAL) Fail(errno, "cannot create", to);
  }
  const std::string proc_path = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, proc_path.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0) {
    by_fd_refused = true;
    return true;
  }
  if (errno == EEXIST) return false;
  Fail(errno, "cannot create", to);
}

// Gives false when the name was taken by the time of the commit.
bool Commit(TempFile& temp, const std::string& to, bool& by_fd_refused) {
  if (temp.named_path.empty()) return LinkUnnamed(temp.fd.Get(), to, by_fd_refused);
  if (::renameat2(AT_FDCWD, temp.named_path.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    temp.named_path.clear();
    return true;
  }
  if (errno == EEXIST) return false;
  if (errno != EINVAL && errno != ENOSYS) Fail(errno, "cannot create", to);
  // Without a no-replace rename a hard link still refuses an existing name.
  if (::link(temp.named_path.c_str(), to.c_str()) == 0) return true;
  if (errno == EEXIST) return false;
  Fail(errno, "cannot create", to);
}

// Widens an ASCII name into `out`, reusing its storage; gives false for any other name.
bool WidenAscii(std::string_view bytes, std::u16string& out) {
  out.resize(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte >= 0x80) return false;
    out[i] = static_cast<char16_t>(byte);
  }
  return true;
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// The process's file mode mask, which Linux shows in /proc; nothing when it cannot be read.
std::optional<mode_t> ReadUmask() {
  std::FILE* status = std::fopen("/proc/self/status", "re");
  if (!status) return std::nullopt;
  std::optional<mode_t> mask;
  char line[256];
  unsigned value = 0;
  while (std::fgets(line, sizeof line, status)) {
    if (std::sscanf(line, "Umask: %o", &value) == 1) {
      mask = static_cast<mode_t>(value);
      break;
    }
  }
  std::fclose(status);
  return mask;
}

}  // namespace

PosixFileSystem::PosixFileSystem() : umask_(ReadUmask()) {}
PosixFileSystem::~PosixFileSystem() = default;

char* PosixFileSystem::Buffer() {
  if (!buffer_) buffer_ = std::make_unique<char[]>(kChunk);
  return buffer_.get();
}

bool PosixFileSystem::FolderExists(const std::u16string& path) {
  const std::optional<std::string> native = SystemPath(path);
  if (!native || native->empty()) return false;
  struct stat st {};
  return ::stat(native->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PosixFileSystem::IsNormalFile(const std::u16string& path) {
  const std::string native = SystemPath(path).value_or(std::string());
  if (native.empty() || LastComponent(native).starts_with('.')) return false;
  struct stat st {};
  return ::stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool PosixFileSystem::NameTaken(const std::u16string& path) {
  const std::string native = SystemPathOrThrow(path);
  struct stat st {};
  if (::lstat(native.c_str(), &st) == 0) return true;
  if (errno == ENOENT) return false;
  Fail(errno, "cannot look up", native);
}

bool PosixFileSystem::ListNames(const std::u16string& folder, const NameFn& each) {
  const std::unique_ptr<DIR, DirCloser> dir(::opendir(SystemPathOrThrow(folder).c_str()));
  if (!dir) return false;
  std::u16string name;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (!entry) return errno == 0;
    const std::string_view bytes(entry->d_name);
    if (bytes == "." || bytes == "..") continue;
    if (!WidenAscii(bytes, name)) {
      if (!IsValidUtf8(bytes)) continue;
      name = FromUtf8(bytes);
    }
    each(name);
  }
}

void PosixFileSystem::CreateFolder(const std::u16string& path) {
  const std::string native = SystemPathOrThrow(path);
  if (::mkdir(native.c_str(), 0777) == 0) return;
  const int err = errno;
  struct stat st {};
  // A folder made by someone else at the same moment serves as well as our own.
  if (err == EEXIST && ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return;
  Fail(err, "cannot create the folder", native);
}

FileSystem::CopyResult PosixFileSystem::CopyNewFile(const std::u16string& from,
                                                    const std::u16string& to,
                                                    const CopyProgressFn& progress) {
  const std::string src_path = SystemPathOrThrow(from);
  const std::string dst_path = SystemPathOrThrow(to);
  // Non-blocking so that a pipe put in the file's place cannot hang the run before the check.
  Fd src(::open(src_path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (src.Get() < 0) Fail(errno, "cannot open", src_path);
  struct stat st {};
  if (::fstat(src.Get(), &st) != 0) Fail(errno, "cannot read", src_path);
  if (!S_ISREG(st.st_mode)) Fail(EINVAL, "not a regular file:", src_path);

  const mode_t mode = st.st_mode & 0777;
  TempFile temp;
  OpenTemp(ParentOf(dst_path), mode, temp);
  const bool sparse = LooksSparse(st);
  DataCopier(src.Get(), temp.fd.Get(), [this] { return Buffer(); }, static_cast<std::uint64_t>(st.st_size),
             progress, src_path, dst_path)
      .CopyAll(sparse);
  if (sparse) {
    // A cut into the data would read as a hole; every other cut already failed a read.
    struct stat after {};
    if (::fstat(src.Get(), &after) != 0) Fail(errno, "cannot read", src_path);
    if (after.st_size < st.st_size) Fail(EIO, "source file became shorter during the copy:", src_path);
  }
  const bool mode_exact = temp.named_path.empty() && umask_ && (mode & *umask_) == 0;
  if (!mode_exact && ::fchmod(temp.fd.Get(), mode) != 0) Fail(errno, "cannot set the mode of", dst_path);
  const struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
  if (::futimens(temp.fd.Get(), times) != 0) Fail(errno, "cannot set the time of", dst_path);
  return Commit(temp, dst_path, link_by_fd_refused_) ? CopyResult::kCopied : CopyResult::kNameTaken;
}

}  // namespace sorvel::platform
