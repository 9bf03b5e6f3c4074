#include "system/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>

#include "core/failure.h"
#include "core/messages.h"
#include "system/path.h"
#include "system/posix.h"
#include "read_to_end.h"

namespace sorvel::platform {
namespace {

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

// Reads to the end; `what` and `path` name the file in a failure.
std::string ReadAll(int fd, std::size_t size_hint, std::size_t max_bytes, const std::string& what,
                    const std::string& path) {
  return ReadToEnd(size_hint, max_bytes, what, path, [&](char* buffer, std::size_t room) {
    for (;;) {
      const ssize_t n = ::read(fd, buffer, room);
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) ThrowErrno(errno, msg::kCannotReadNamed + what + path);
    }
  });
}

// A save killed before its rename leaves its temporary file behind; the next save into the folder
// removes those of processes that have ended, and only those.
void RemoveLeftTemporaryFiles(const std::string& folder, const std::string& base) {
  const DirStream dir(::opendir(folder.c_str()));
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir.get())) {
    if (!IsLeftTempFile(entry->d_name, base)) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir.get()), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
      static_cast<void>(::unlinkat(::dirfd(dir.get()), entry->d_name, 0));
    }
  }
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
  const std::string failed = msg::kCannotWriteNamedInPlace + what + target;
  const int raw = ::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (raw < 0) ThrowErrno(temp_errno, msg::kCannotCreateTempIn + folder);
  Fd fd(raw);
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) ThrowErrno(errno, failed);
  const std::string old = ReadAll(fd.Get(), static_cast<std::size_t>(st.st_size),
                                  std::numeric_limits<std::size_t>::max(), what, target);
  const auto size = static_cast<off_t>(bytes.size());
  if (bytes.size() > old.size()) {
    // Not every file system can reserve blocks; the extension below still meets a size limit.
    if (::fallocate(fd.Get(), FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP && errno != ENOSYS) {
      ThrowErrno(errno, failed);
    }
    if (::ftruncate(fd.Get(), size) != 0) ThrowErrno(errno, failed);
  }
  try {
    WriteAt(fd.Get(), bytes, failed);
    if (::ftruncate(fd.Get(), size) != 0) ThrowErrno(errno, failed);
    if (::fsync(fd.Get()) != 0) ThrowErrno(errno, failed);
    if (::fstat(fd.Get(), &st) != 0) ThrowErrno(errno, failed);
    if (st.st_size != size) ThrowErrno(EIO, failed);
  } catch (...) {
    const int saved = errno;
    try {
      WriteAt(fd.Get(), old, failed);
    } catch (...) {
      // The failure that stopped the save is the one reported.
    }
    static_cast<void>(::ftruncate(fd.Get(), static_cast<off_t>(old.size())));
    static_cast<void>(::fsync(fd.Get()));
    errno = saved;
    throw;
  }
  if (fd.Close() != 0) ThrowErrno(errno, failed);
}

}  // namespace

FileTooLarge::FileTooLarge(std::uint64_t size, const std::string& what, const std::string& path)
    : std::system_error(EFBIG, std::generic_category(), msg::kNamedTooLarge + what + path + std::to_string(size)),
      size_(size) {}

std::optional<std::string> ReadWholeFile(const std::string& path, const std::string& what,
                                         std::size_t max_bytes) {
  const int raw = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (raw < 0) {
    // A path through something that is not a folder names no file either.
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    ThrowErrno(errno, msg::kCannotOpenNamed + what + path);
  }
  Fd fd(raw);
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) ThrowErrno(errno, msg::kCannotReadNamed + what + path);
  if (S_ISDIR(st.st_mode)) ThrowErrno(EISDIR, msg::kNamedIsFolder + what + path);
  if (!S_ISREG(st.st_mode)) ThrowErrno(EINVAL, msg::kNamedNotRegular + what + path);
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (size > max_bytes) throw FileTooLarge(size, what, path);
  return ReadAll(fd.Get(), static_cast<std::size_t>(size), max_bytes, what, path);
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
  if (!exists && errno != ENOENT) ThrowErrno(errno, msg::kCannotWriteNamed + what + target);
  if (exists) {
    if (S_ISDIR(st.st_mode)) ThrowErrno(EISDIR, msg::kNamedIsFolder + what + target);
    if (!S_ISREG(st.st_mode)) ThrowErrno(EINVAL, msg::kNamedNotRegular + what + target);
    // A file that may not be written stays as it is, as it would with an in-place write.
    const int probe = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (probe < 0) ThrowErrno(errno, msg::kCannotWriteNamed + what + target);
    ::close(probe);
  }

  const std::string folder = ParentFolder(target);
  const std::string base = LastComponent(target);

  RemoveLeftTemporaryFiles(folder, base);
  std::string temp;
  int raw = -1;
  for (int attempt = 0; attempt < 100 && raw < 0; ++attempt) {
    temp = JoinPath(folder, TempFileName(base));
    raw = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (raw < 0 && (errno == EACCES || errno == EPERM) && exists) {
      WriteInPlace(target, bytes, errno, folder, what);
      return;
    }
    if (raw < 0 && errno != EEXIST) ThrowErrno(errno, msg::kCannotCreateTempIn + folder);
  }
  if (raw < 0) ThrowErrno(EEXIST, msg::kCannotCreateTempIn + folder);

  Fd fd(raw);
  try {
    // Failing to copy the old file's permissions does not stop the save.
    if (exists) static_cast<void>(::fchmod(fd.Get(), st.st_mode & 07777));
    WriteAll(fd.Get(), bytes, msg::kCannotWriteNamed + what + target);
    if (::fsync(fd.Get()) != 0) ThrowErrno(errno, msg::kCannotWriteNamed + what + target);
    if (fd.Close() != 0) ThrowErrno(errno, msg::kCannotWriteNamed + what + target);
    if (::rename(temp.c_str(), target.c_str()) != 0) {
      ThrowErrno(errno, msg::kCannotReplaceNamed + what + target);
    }
  } catch (...) {
    const int saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    throw;
  }
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) ThrowErrno(errno, msg::kCannotSyncFolderOfNamed + what + target);
  Fd dir_fd(dir);
  if (::fsync(dir_fd.Get()) != 0) ThrowErrno(errno, msg::kCannotSyncFolderOfNamed + what + target);
}

}  // namespace sorvel::platform
