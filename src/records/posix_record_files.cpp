/*
 * Implements the record files on POSIX: finding and checking the log folder, creating, reading and
 * locking logs, and the file work of an undo. PosixRecordFiles is the entry point and hands out a
 * PosixLogFile for a log or a PosixRunFolder for a folder a run copied into. Both own the
 * descriptor they are given and keep the path beside it, chiefly to name it in errors. Work in a
 * run folder goes through its open descriptor, so a rename of the folder's path does not redirect
 * it. Failures that callers must tell apart come back as values; most others are thrown through
 * FailOn.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "copying/content_hash.h"
#include "copying/copy_stamp.h"
#include "records/record_files.h"
#include "system/path.h"
#include "system/posix.h"
#include "system/system_path.h"

namespace sorvel::platform {
namespace {

constexpr std::size_t kHashBuffer = std::size_t{1} << 20;

// Takes a status already read, so that the caller decides how links are treated. Group or other
// write permission is enough to refuse the folder: mode 0755 passes, 0775 does not.
void CheckOwnFolderStatus(const struct stat& st, const std::string& folder) {
  if (!S_ISDIR(st.st_mode)) FailOn(ENOTDIR, msg::kNotAFolder, folder);
  if (st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    FailOn(EACCES, msg::kRunLogFolderShared, folder);
  }
}

class PosixLogFile : public LogFile {
 public:
  PosixLogFile(Fd fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}

  std::uint64_t Size() override {
    struct stat st {};
    if (::fstat(fd_.Get(), &st) != 0) FailOn(errno, msg::kCannotRead, path_);
    return static_cast<std::uint64_t>(st.st_size);
  }

  // Gives fewer bytes than asked when the file ends first, and none at or past its end. pread
  // leaves the descriptor's own position alone, so reads do not disturb one another.
  std::string ReadAt(std::uint64_t offset, std::size_t size) override {
    std::string bytes(size, '\0');
    std::size_t done = 0;
    while (done < size) {
      const ssize_t n = ::pread(fd_.Get(), bytes.data() + done, size - done, static_cast<off_t>(offset + done));
      // A signal may interrupt the call before anything was read; the same piece is then asked for
      // again.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) FailOn(errno, msg::kCannotRead, path_);
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return bytes;
  }

  void Append(const std::string& bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      // write may take only part of the bytes, so the loop goes on from the first byte not yet
      // written. A failure midway leaves the earlier part in the file.
      const ssize_t n = ::write(fd_.Get(), bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) FailOn(n < 0 ? errno : EIO, msg::kCannotWrite, path_);
      done += static_cast<std::size_t>(n);
    }
  }

  // Asks for a shared lock without waiting. It is refused with EWOULDBLOCK while another open of
  // the file holds the exclusive lock of TryLock; a failure of another kind counts as not in use.
  bool InUse() override { return ::flock(fd_.Get(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK; }

  bool TryLock() override {
    // The lock belongs to the open file, not to the path, and lasts until its descriptor is
    // closed. False means that someone else holds a lock; other errors are thrown.
    if (::flock(fd_.Get(), LOCK_EX | LOCK_NB) == 0) return true;
    if (errno == EWOULDBLOCK) return false;
    FailOn(errno, msg::kCannotWrite, path_);
  }

 private:
  Fd fd_;
  std::string path_;
};

class PosixRunFolder : public RunFolder {
 public:
  PosixRunFolder(Fd dir, std::string path) : dir_(std::move(dir)), path_(std::move(path)) {}

  std::optional<FolderId> Id() override { return FolderIdOfDescriptor(dir_.Get()); }

  std::optional<StampAt> StampOf(const std::u16string& name) override {
    const std::string native = SystemPathOrThrow(name);
    return StampOfName(dir_.Get(), native, JoinPath(path_, native));
  }

  ContentHash HashOf(const std::u16string& name) override {
    const std::string native = SystemPathOrThrow(name);
    const std::string path = JoinPath(path_, native);
    // O_NOFOLLOW refuses a link put in the file's place, and O_NONBLOCK keeps the open from
    // waiting for a writer if the name now leads to a pipe.
    const Fd fd(::openat(dir_.Get(), native.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.Get() < 0) FailOn(errno, msg::kCannotOpen, path);
    // On the heap, since 1 MiB is a lot to ask of a thread's stack.
    const std::unique_ptr<char[]> buffer(new char[kHashBuffer]);
    return HashDescriptor(fd.Get(), buffer.get(), kHashBuffer, path);
  }

  void RemoveFile(const std::u16string& name) override {
    const std::string native = SystemPathOrThrow(name);
    // A file already gone counts as removed. With flags 0 unlinkat does not remove a folder, and
    // it removes a link itself rather than its target.
    if (::unlinkat(dir_.Get(), native.c_str(), 0) != 0 && errno != ENOENT) {
      FailOn(errno, msg::kCannotRemove, JoinPath(path_, native));
    }
  }

  FolderRemoval RemoveEmptyFolder(const std::u16string& name, const std::optional<FolderId>& expected) override {
    const std::optional<std::string> native = SystemPath(name);
    // A name without a system form cannot be looked up, so it is reported as not the run's folder
    // instead of thrown on.
    if (!native) return FolderRemoval::kNotTheSame;
    const Fd folder(::openat(dir_.Get(), native->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.Get() < 0) return errno == ENOENT ? FolderRemoval::kGone : FolderRemoval::kNotTheSame;
    const std::optional<FolderId> now = FolderIdOfDescriptor(folder.Get());
    // The identities are compared only when both are known; without an expected one, the name and
    // being a real folder are enough.
    if (expected && now && *now != *expected) return FolderRemoval::kNotTheSame;
    // AT_REMOVEDIR lets the system itself refuse a folder with entries, so there is no need to
    // list it first and no gap between looking and removing.
    if (::unlinkat(dir_.Get(), native->c_str(), AT_REMOVEDIR) == 0) return FolderRemoval::kRemoved;
    return errno == ENOENT ? FolderRemoval::kGone : FolderRemoval::kNotEmpty;
  }

 private:
  Fd dir_;
  std::string path_;
};

class PosixRecordFiles : public RecordFiles {
 public:
  std::string LogFolder() override {
    const char* state = std::getenv("XDG_STATE_HOME");
    // Only an absolute value counts: a relative or empty $XDG_STATE_HOME falls through to $HOME,
    // which is held to the same rule.
    if (state && state[0] == '/') return JoinPath(std::string(state), std::string("Sorvel/runs"));
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return JoinPath(std::string(home), std::string(".local/state/Sorvel/runs"));
    return {};
  }

  std::string LogFolderSources() const override { return "$XDG_STATE_HOME, $HOME"; }

  bool Exists(const std::string& path) override {
    struct stat st {};
    // lstat looks at the name itself, so a link whose target is gone still exists here.
    return ::lstat(path.c_str(), &st) == 0;
  }

  void MakeOwnFolder(const std::string& folder) override {
    std::string made;
    // Makes each level from the top down: "/a/b" gives "/a", then "/a/b" once no slash is left.
    // pos is moved on before the continue, or a skipped level would loop forever. Levels that are
    // already there are kept as they are, and only the last and its parent are checked afterwards.
    for (std::size_t pos = 0; pos != std::string::npos;) {
      const std::size_t slash = folder.find('/', pos + 1);
      made = folder.substr(0, slash);
      pos = slash;
      if (made.empty() || made == "/") continue;
      if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) FailOn(errno, msg::kCannotCreateFolder, made);
    }
    CheckOwnFolder(folder);
  }

  void CheckOwnFolder(const std::string& folder) override {
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) FailOn(errno, msg::kCannotOpen, folder);
    CheckOwnFolderStatus(st, folder);
    // Whoever may write the folder holding it may swap the folder itself.
    const std::string parent = ParentFolder(folder);
    if (parent.empty() || parent == folder) return;
    if (::stat(parent.c_str(), &st) != 0) FailOn(errno, msg::kCannotOpen, parent);
    // The sticky bit makes a folder writable by others acceptable, because there only an entry's
    // owner, the folder's owner or root may rename or remove it. Mode 1777 passes this test, 0777
    // does not.
    const bool others_write = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (st.st_mode & S_ISVTX) == 0;
    // The parent may belong to root as well, unlike the log folder itself.
    if ((st.st_uid != ::geteuid() && st.st_uid != 0) || others_write) FailOn(EACCES, msg::kRunLogFolderShared, parent);
  }

  std::vector<std::string> NamesIn(const std::string& folder) override {
    std::vector<std::string> names;
    const DirStream dir(::opendir(folder.c_str()));
    // A folder that cannot be opened gives an empty list, the same as one without logs. The names
    // of an open one include "." and "..", which callers must pass over.
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir.get())) names.emplace_back(entry->d_name);
    return names;
  }

  void Remove(const std::string& path) override { ::unlink(path.c_str()); }

  std::unique_ptr<LogFile> CreateNew(const std::string& path) override {
    Fd fd(::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (fd.Get() < 0) {
      // Null means that the name is taken, which a caller can answer with another name; other
      // failures are thrown. O_EXCL makes the test and the creation one step, so two runs cannot
      // both create the same log.
      if (errno == EEXIST) return nullptr;
      FailOn(errno, msg::kCannotCreate, path);
    }
    return std::make_unique<PosixLogFile>(std::move(fd), path);
  }

  std::unique_ptr<LogFile> OpenOwn(const std::string& path, bool for_append) override {
    const int flags = (for_append ? O_RDWR | O_APPEND : O_RDONLY) | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK;
    Fd fd(::open(path.c_str(), flags));
    if (fd.Get() < 0) FailOn(errno, msg::kCannotOpen, path);
    struct stat st {};
    // The checks read the open descriptor, not the path, so what is checked is the very file that
    // will be read or appended to.
    if (::fstat(fd.Get(), &st) != 0) FailOn(errno, msg::kCannotRead, path);
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
      FailOn(EACCES, msg::kRunLogNotOwn, path);
    }
    return std::make_unique<PosixLogFile>(std::move(fd), path);
  }

  std::u16string WorkingFolder() override {
    std::string cwd(4096, '\0');
    // ERANGE means the buffer is too small: 4,096 bytes become 8,192 and so on. Any other error,
    // such as a working folder since removed, gives an empty text.
    while (::getcwd(cwd.data(), cwd.size()) == nullptr) {
      if (errno != ERANGE) return {};
      cwd.resize(cwd.size() * 2);
    }
    cwd.resize(cwd.find('\0'));
    return TextOfSystemBytes(cwd);
  }

  bool IsAbsolute(const std::u16string& path) override { return !path.empty() && path.front() == u'/'; }

  std::optional<FolderId> FolderIdOf(const std::u16string& path) override {
    const std::optional<std::string> native = SystemPath(path);
    if (!native || native->empty()) return std::nullopt;
    // Links are followed here, so a folder reached through a link gives the identity of the folder
    // it leads to.
    const Fd dir(::open(native->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return dir.Get() < 0 ? std::nullopt : FolderIdOfDescriptor(dir.Get());
  }

  std::unique_ptr<RunFolder> OpenFolder(const std::u16string& path, bool& missing) override {
    missing = false;
    const std::optional<std::string> native = SystemPath(path);
    if (!native || native->empty()) return nullptr;
    Fd dir(::open(native->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() < 0) {
      // Only ENOENT sets missing; null with missing false means that something stands there but
      // could not be opened as a folder.
      missing = errno == ENOENT;
      return nullptr;
    }
    return std::make_unique<PosixRunFolder>(std::move(dir), *native);
  }
};

}  // namespace

RecordFiles& SystemRecordFiles() {
  // Holds no state: one serves every caller.
  static PosixRecordFiles files;
  return files;
}

}  // namespace sorvel::platform
