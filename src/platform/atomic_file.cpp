/*
 * Reads whole files and replaces them so that a reader of the path sees either the old content or
 * the new. A save resolves a link, checks the target, fills a temporary file beside it and renames
 * that over the target. The order matters: data is synced before the rename, and the folder after
 * it. System call failures are thrown through ThrowErrno, apart from those the code allows for.
 */
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "core/failure.h"
#include "platform/path.h"
#include "platform/posix.h"

namespace sorvel::platform {
namespace {

void WriteAll(int fd, std::string_view bytes, const std::string& what) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno, what);
    }
    // A write may take only part of the bytes; the rest goes round again.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string ReadAll(int fd, std::size_t size_hint, const std::string& what) {
  std::string bytes;
  // The spare byte lets the end be seen without growing: for a hint of 10, one read can fill 10 of
  // 11 bytes and the next gives 0.
  bytes.resize(size_hint + 1);
  std::size_t used = 0;
  for (;;) {
    // A full buffer must grow first, since a read of zero bytes gives 0 and would pass for the end
    // of the file.
    if (used == bytes.size()) bytes.resize(bytes.size() * 2);
    const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno, what);
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  bytes.resize(used);
  return bytes;
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path, const std::string& what) {
  // Without O_NONBLOCK, opening a pipe that has no writer would hang here, before the regular file
  // check below can refuse it.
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
  return ReadAll(fd.Get(), static_cast<std::size_t>(st.st_size), msg::kCannotReadNamed + what + path);
}

void SaveFileAtomically(const std::string& path, std::string_view bytes, const std::string& what) {
  std::string target = path;
  struct stat st {};
  // Renaming onto a link would replace the link itself, so the save moves to the file it points
  // to.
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

  // The temporary file goes in the target's own folder because rename cannot cross file systems.
  const std::string folder = ParentFolder(target);
  const std::string base = LastComponent(target);

  std::string temp;
  int raw = -1;
  for (int attempt = 0; attempt < 100 && raw < 0; ++attempt) {
    temp = JoinPath(folder, TempFileName(base));
    // O_EXCL refuses a name already in use, and the loop then tries another. The umask trims 0666
    // for a new file, so 022 gives 0644.
    raw = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (raw < 0 && errno != EEXIST) ThrowErrno(errno, msg::kCannotCreateTempIn + folder);
  }
  if (raw < 0) ThrowErrno(EEXIST, msg::kCannotCreateTempIn + folder);

  Fd fd(raw);
  try {
    // Failing to copy the old file's permissions does not stop the save.
    if (exists) static_cast<void>(::fchmod(fd.Get(), st.st_mode & 07777));
    WriteAll(fd.Get(), bytes, msg::kCannotWriteNamed + what + target);
    // Synced before the rename, or a crash could leave the name on a file whose data never reached
    // the disk.
    if (::fsync(fd.Get()) != 0) ThrowErrno(errno, msg::kCannotWriteNamed + what + target);
    if (fd.Close() != 0) ThrowErrno(errno, msg::kCannotWriteNamed + what + target);
    if (::rename(temp.c_str(), target.c_str()) != 0) {
      ThrowErrno(errno, msg::kCannotReplaceNamed + what + target);
    }
  } catch (...) {
    // unlink may change errno, so the value from the failure is put back before the exception goes
    // on.
    const int saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    throw;
  }
  // The rename is an entry in the folder, which needs its own sync to survive a crash.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) ThrowErrno(errno, msg::kCannotSyncFolderOfNamed + what + target);
  Fd dir_fd(dir);
  if (::fsync(dir_fd.Get()) != 0) ThrowErrno(errno, msg::kCannotSyncFolderOfNamed + what + target);
}

}  // namespace sorvel::platform
