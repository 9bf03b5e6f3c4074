#include "copying/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "copying/content_hash.h"
#include "copying/copy_stamp.h"
#include "copying/file_data.h"
#include "copying/system_file_system.h"
#include "core/utf.h"
#include "engine/taken_numbers.h"
#include "system/path.h"
#include "system/posix.h"
#include "system/system_path.h"

namespace sorvel::platform {
namespace {

constexpr int kTempNameTries = 64;
constexpr std::string_view kTempStem = "sorvel";

// The temporary copy; a named one is removed unless it was committed.
struct TempFile {
  explicit TempFile(int folder) : dir(folder) {}
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (!named.empty()) ::unlinkat(dir, named.c_str(), 0);
  }
  int dir;  ///< the folder's descriptor, which outlives the copy
  Fd fd;
  std::string named;  ///< the name in the folder; empty for an unnamed O_TMPFILE inode
};

// A hidden name that nothing else can hold, and that a later run can tell was left by us.
void OpenNamedTemp(const std::string& folder, TempFile& temp) {
  for (int attempt = 0; attempt < kTempNameTries; ++attempt) {
    std::string name = TempFileName(kTempStem);
    const int named = ::openat(temp.dir, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (named >= 0) {
      temp.fd.Reset(named);
      temp.named = std::move(name);
      return;
    }
    if (errno != EEXIST) FailOn(errno, msg::kCannotCreateFileIn, folder);
  }
  FailOn(EEXIST, msg::kNoFreeTempName, folder);
}

// Errors of a file system that has no such call at all, or no such kind of file.
bool Unsupported(int err) { return err == EOPNOTSUPP || err == ENOSYS || err == EINVAL || err == EPERM; }

// Every name in the folder `dir_fd`, "." and ".." left out, to `each`; false when the listing
// did not reach the end. A description of its own: a kept descriptor's offset is left alone.
template <typename Each>
bool ForEachEntry(int dir_fd, Each&& each) {
  const int list_fd = ::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (list_fd < 0) return false;
  const DirStream dir(::fdopendir(list_fd));
  if (!dir) {
    ::close(list_fd);
    return false;
  }
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (!entry) return errno == 0;
    const std::string_view name(entry->d_name);
    if (name != "." && name != "..") each(name);
  }
}

// Removes the temporary files that runs no longer running left in the folder (a kill in mid-copy).
void RemoveLeftTempFiles(int dir_fd) {
  ForEachEntry(dir_fd, [dir_fd](std::string_view name) {
    if (IsLeftTempFile(name, kTempStem)) ::unlinkat(dir_fd, std::string(name).c_str(), 0);
  });
}

// Folders asked about this often in a plan are listed once instead: later than the planner lists
// a folder whose numbered names it searches, so that its listing is the only one.
constexpr int kLookupsBeforeListing = 4 * TakenNumbers::kLookupsBeforeListing;

// Which of the ways of committing a copy the folder's file system has, learnt from harmless
// tries on temporary names, made relative to the folder's descriptor.
CommitForm ProbeCommitForm(int dir, const std::string& folder) {
  const int tmp = ::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (tmp >= 0) {
    ::close(tmp);
    return CommitForm::kUnnamed;
  }
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) FailOn(errno, msg::kCannotCreateFileIn, folder);
  RemoveLeftTempFiles(dir);
  const std::string probe = TempFileName(kTempStem);
  const std::string second = TempFileName(kTempStem);
  const int fd = ::openat(dir, probe.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) FailOn(errno, msg::kCannotCreateFileIn, folder);
  ::close(fd);
  CommitForm form = CommitForm::kDirect;
  int err = 0;
  if (::renameat2(dir, probe.c_str(), dir, second.c_str(), RENAME_NOREPLACE) == 0) {
    form = CommitForm::kNamedNoReplace;
    ::unlinkat(dir, second.c_str(), 0);
  } else if (err = errno; Unsupported(err)) {
    if (::linkat(dir, probe.c_str(), dir, second.c_str(), 0) == 0) {
      form = CommitForm::kNamedLink;
      ::unlinkat(dir, second.c_str(), 0);
    } else if (err = errno; Unsupported(err) || err == EMLINK) {
      err = 0;  // FAT, exFAT and the like: no atomic form at all
    }
  }
  ::unlinkat(dir, probe.c_str(), 0);
  if (err != 0 && form == CommitForm::kDirect) FailOn(err, msg::kCannotCreateFileIn, folder);
  return form;
}

// True when the file at `path` is still the one read into a copy: same file, size and times.
bool SourceUnchanged(const std::string& path, const struct stat& read) {
  struct stat now {};
  return ::stat(path.c_str(), &now) == 0 && now.st_dev == read.st_dev && now.st_ino == read.st_ino &&
         now.st_size == read.st_size && now.st_mode == read.st_mode &&
         now.st_mtim.tv_sec == read.st_mtim.tv_sec && now.st_mtim.tv_nsec == read.st_mtim.tv_nsec &&
         now.st_ctim.tv_sec == read.st_ctim.tv_sec && now.st_ctim.tv_nsec == read.st_ctim.tv_nsec;
}

bool DiskFull(const std::system_error& error) {
  const int err = error.code().value();
  return error.code().category() == std::generic_category() && (err == ENOSPC || err == EDQUOT);
}

// Links an unnamed temporary file under `name` in the folder `dir`; gives false when the name is
// taken. `to` is the path, for messages.
bool LinkUnnamed(int fd, int dir, const std::string& name, const std::string& to, bool& by_fd_refused) {
  if (!by_fd_refused) {
    // Linking the descriptor itself spares the walk through /proc.
    if (::linkat(fd, "", dir, name.c_str(), AT_EMPTY_PATH) == 0) return true;
    if (errno == EEXIST) return false;
    // Older kernels let only CAP_DAC_READ_SEARCH do that, and say ENOENT to everyone else.
    if (errno != ENOENT && errno != EPERM && errno != EINVAL) FailOn(errno, msg::kCannotCreate, to);
  }
  const std::string proc_path = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, proc_path.c_str(), dir, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
    by_fd_refused = true;
    return true;
  }
  if (errno == EEXIST) return false;
  FailOn(errno, msg::kCannotCreate, to);
}

// Gives false when the name was taken by the time of the commit.
bool Commit(TempFile& temp, CommitForm form, const std::string& name, const std::string& to, bool& by_fd_refused) {
  if (temp.named.empty()) return LinkUnnamed(temp.fd.Get(), temp.dir, name, to, by_fd_refused);
  if (form == CommitForm::kNamedNoReplace) {
    if (::renameat2(temp.dir, temp.named.c_str(), temp.dir, name.c_str(), RENAME_NOREPLACE) == 0) {
      temp.named.clear();
      return true;
    }
    if (errno == EEXIST) return false;
    FailOn(errno, msg::kCannotCreate, to);
  }
  // Without a no-replace rename a hard link still refuses an existing name; the temporary name goes.
  if (::linkat(temp.dir, temp.named.c_str(), temp.dir, name.c_str(), 0) == 0) return true;
  if (errno == EEXIST) return false;
  FailOn(errno, msg::kCannotCreate, to);
}

// Removes the file this process created under `name` in `dir`, unless something else stands there now.
void RemoveOwn(int dir, const std::string& name, const struct stat& own) {
  struct stat now {};
  if (::fstatat(dir, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == own.st_dev &&
      now.st_ino == own.st_ino) {
    ::unlinkat(dir, name.c_str(), 0);
  }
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

}  // namespace

PosixFileSystem::PosixFileSystem() : umask_(ReadUmask()), read_ahead_(umask_) {}
PosixFileSystem::~PosixFileSystem() = default;

bool PosixFileSystem::FolderExists(const std::u16string& path) {
  const std::optional<std::string> native = SystemPath(path);
  if (!native || native->empty()) return false;
  struct stat st {};
  return ::stat(native->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

SourceKind PosixFileSystem::ExamineSource(const std::u16string& path) {
  const std::optional<std::string> native = SystemPath(path);
  if (!native) return SourceKind::kMissing;
  const std::string name = LastComponent(*native);
  if (name.empty()) return SourceKind::kMissing;
  if (IsHiddenName(name)) return SourceKind::kHidden;
  struct stat st {};
  int lookup_error = 0;
  if (::stat(native->c_str(), &st) == 0) {
    // A search for a copy already there asks for the same status next.
    contents_.Saw(*native, Links::kFollow, st);
    return platform::IsNormalFile(name, st) ? SourceKind::kNormal : SourceKind::kNotRegular;
  }
  lookup_error = errno;
  // A folder that can be read but not searched lists names that cannot be examined: that is a
  // failure to report, not a file to pass over.
  if (lookup_error != 0 && lookup_error != ENOENT && lookup_error != ENOTDIR) {
    FailOn(lookup_error, msg::kCannotLookUp, *native);
  }
  return SourceKind::kMissing;
}

bool PosixFileSystem::IsNormalFile(const std::u16string& path) {
  const std::optional<std::string> native = SystemPath(path);
  return native && IsNormalFileAt(*native);
}

int PosixFileSystem::OpenFolder(const std::string& folder, Fd& own) {
  const std::string key = WithoutTrailingSeparators(folder);
  if (const auto kept = folders_.find(key); kept != folders_.end()) return kept->second.Get();
  Fd fd(::open(key.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // A folder that may be written and searched but not read (a drop box) is reached all the same.
  if (fd.Get() < 0 && errno == EACCES) fd.Reset(::open(key.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (fd.Get() < 0 || !keep_folders_) {
    own = std::move(fd);
    return own.Get();
  }
  return folders_.emplace(key, std::move(fd)).first->second.Get();
}

std::size_t PosixFileSystem::NameLimit(const std::u16string& folder) {
  const std::string native = WithoutTrailingSeparators(SystemPathOrThrow(folder));
  Fd own;
  const int dir = OpenFolder(native, own);
  if (dir < 0) FailOn(errno, msg::kCannotReadNameLimit, native);
  const NameRule rule = NameRuleOf(dir, native);
  name_units_.insert_or_assign(native, rule.unit);
  return rule.limit;
}

std::size_t PosixFileSystem::NameLength(const std::u16string& folder, std::u16string_view name) {
  const std::string native = WithoutTrailingSeparators(SystemPathOrThrow(folder));
  auto unit = name_units_.find(native);
  if (unit == name_units_.end()) {
    NameLimit(folder);
    unit = name_units_.find(native);
  }
  if (unit->second == NameUnit::kUtf16) return name.size();
  return SystemPath(std::u16string(name)).value_or(std::string()).size();
}

bool PosixFileSystem::NameTaken(const std::u16string& path) {
  const std::string native = SystemPathOrThrow(path);
  Fd own;
  const std::string folder = ParentFolder(native);
  const int dir = OpenFolder(folder, own);
  if (dir < 0 && errno == ENOENT) return false;
  if (dir >= 0 && keep_folders_) {
    // A look-up of a free name in a folder of 100,000 names costs what listing 30 of them does.
    Listed& listed = listed_[WithoutTrailingSeparators(folder)];
    if (!listed.whole && ++listed.lookups == kLookupsBeforeListing) {
      listed.whole = ForEachEntry(dir, [&listed](std::string_view name) { listed.names.Add(name); });
    }
    if (listed.whole && !listed.names.MayHold(LastComponent(native))) return false;
  }
  struct stat st {};
  if (dir >= 0 && ::fstatat(dir, LastComponent(native).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    contents_.Saw(native, Links::kRefuse, st);
    return true;
  }
  if (errno == ENOENT) return false;
  FailOn(errno, msg::kCannotLookUp, native);
}

bool PosixFileSystem::ListNames(const std::u16string& folder, const NameFn& each) {
  const std::string native = SystemPathOrThrow(folder);
  Fd own;
  const int folder_fd = OpenFolder(native, own);
  if (folder_fd < 0) return false;
  std::u16string name;
  const auto hand_on = [&](std::string_view bytes) {
    if (!WidenAscii(bytes, name)) name = TextOfSystemBytes(bytes);
    each(name);
  };
  if (!keep_folders_) return ForEachEntry(folder_fd, hand_on);
  // During a plan the look-ups of single names learn from the planner's listing: the folder is
  // read once for both.
  Listed& listed = listed_[WithoutTrailingSeparators(native)];
  if (listed.whole) return ForEachEntry(folder_fd, hand_on);
  listed.whole = ForEachEntry(folder_fd, [&](std::string_view bytes) {
    listed.names.Add(bytes);
    hand_on(bytes);
  });
  return listed.whole;
}

void PosixFileSystem::CreateFolder(const std::u16string& path) {
  const std::string native = SystemPathOrThrow(path);
  if (::mkdir(native.c_str(), 0777) == 0) {
    // A folder of the run removed and made again is the new one from now on.
    const std::string key = WithoutTrailingSeparators(native);
    folders_.erase(key);
    forms_.erase(key);
    listed_.erase(key);
    return;
  }
  const int err = errno;
  struct stat st {};
  // A folder made by someone else at the same moment serves as well as our own.
  if (err == EEXIST && ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return;
  FailOn(err, msg::kCannotCreateFolder, native);
}

void PosixFileSystem::PlanCopies(const std::vector<std::u16string>& sources, const std::u16string& folder) {
  held_.reset();
  const std::optional<std::string> native_folder = SystemPath(folder);
  if (!native_folder || native_folder->empty()) {
    read_ahead_.End();
    return;
  }
  keep_folders_ = true;
  std::vector<std::string> native;
  native.reserve(sources.size());
  for (const std::u16string& source : sources) {
    if (std::optional<std::string> path = SystemPath(source)) native.push_back(std::move(*path));
  }
  Fd own;
  const int dir = OpenFolder(*native_folder, own);
  Fd copies(dir < 0 ? -1 : ::fcntl(dir, F_DUPFD_CLOEXEC, 0));
  if (copies.Get() < 0) {
    read_ahead_.End();
    return;
  }
  read_ahead_.Plan(std::move(native), WithoutTrailingSeparators(*native_folder), std::move(copies), check_ahead_);
}

void PosixFileSystem::EndPlan() {
  held_.reset();
  last_.reset();
  read_ahead_.End();
  contents_.Expect({});
  forms_.clear();
  folders_.clear();
  listed_.clear();
  keep_folders_ = false;
  check_ahead_ = false;
  if (cancel_.stop_requested()) cancel_ = std::stop_source();
}

FileSystem::CopyResult PosixFileSystem::CopyNewFile(const std::u16string& from,
                                                    const std::u16string& to,
                                                    const CopyProgressFn& progress) {
  last_.reset();
  if (cancel_.stop_requested()) FailOn(ECANCELED, msg::kCopyStopped, ToUtf8(to));
  const std::string src_path = SystemPathOrThrow(from);
  const std::string dst_path = SystemPathOrThrow(to);
  const std::string folder = ParentFolder(dst_path);
  // A copy whose name was taken at its commit serves the next numbered name.
  if (held_ && (held_->source_path != src_path || held_->folder != folder)) held_.reset();
  if (!held_) {
    if (std::optional<ReadAhead::Copy> copy = read_ahead_.Take(src_path, folder)) {
      held_.emplace(HeldCopy{src_path, folder, std::move(*copy)});
    }
  }
  if (held_ && SourceUnchanged(src_path, held_->copy.source)) {
    Fd own;
    const int dir = OpenFolder(folder, own);
    if (dir < 0) FailOn(errno, msg::kCannotCreate, dst_path);
    const bool linked = LinkUnnamed(held_->copy.fd.Get(), dir, LastComponent(dst_path), dst_path, link_by_fd_refused_);
    if (!linked) {
      NoteTaken(dst_path);
      return CopyResult::kNameTaken;
    }
    Remember(dst_path, std::move(held_->copy.fd), std::nullopt, held_->copy.same);
    held_.reset();
    Committed(folder);
    return CopyResult::kCopied;
  }
  held_.reset();
  CopyResult result = CopyResult::kNameTaken;
  try {
    result = CopyNow(src_path, dst_path, progress);
  } catch (const std::system_error& error) {
    // Copies made ahead hold room on the disk: give it back before the disk counts as full.
    if (!DiskFull(error) || !read_ahead_.Active()) throw;
    read_ahead_.End();
    result = CopyNow(src_path, dst_path, progress);
  }
  if (result == CopyResult::kCopied) Committed(folder);
  if (result == CopyResult::kNameTaken) NoteTaken(dst_path);
  return result;
}

namespace {
// How long a flush waits for its helper thread before the caller's pause runs again.
constexpr auto kFlushPoll = std::chrono::milliseconds(5);
}  // namespace

void PosixFileSystem::Flush() {
  std::vector<dev_t> flushed;
  for (auto& [folder, dir] : committed_) {
    // Without a descriptor of a copy (none was left to duplicate), the folder is opened again.
    if (dir.Get() < 0) dir.Reset(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st {};
    if (dir.Get() < 0 || ::fstat(dir.Get(), &st) != 0) FailOn(errno, msg::kCannotFlush, folder);
    if (std::find(flushed.begin(), flushed.end(), st.st_dev) != flushed.end()) continue;
    int err = 0;
    if (!flush_pause_) {
      if (::syncfs(dir.Get()) != 0) err = errno;
    } else {
      auto synced = std::async(std::launch::async, [fd = dir.Get()] { return ::syncfs(fd) == 0 ? 0 : errno; });
      while (synced.wait_for(kFlushPoll) != std::future_status::ready) flush_pause_();
      err = synced.get();
    }
    if (err != 0) FailOn(err, msg::kCannotFlush, folder);
    flushed.push_back(st.st_dev);
  }
  committed_.clear();
}

void PosixFileSystem::Cancel() { cancel_.request_stop(); }

void PosixFileSystem::NoteTaken(const std::string& path) {
  const auto listed = listed_.find(WithoutTrailingSeparators(ParentFolder(path)));
  if (listed != listed_.end()) listed->second.names.Add(LastComponent(path));
}

void PosixFileSystem::Remember(const std::string& path, Fd fd, std::optional<ContentHash> content,
                               std::optional<bool> same) {
  CopyStamp stamp = StampOfDescriptor(fd.Get(), path);
  stamp.content = content;
  last_.emplace(LastCopy{path, std::move(fd), stamp, same});
}

std::optional<CopyStamp> PosixFileSystem::CommittedStamp(const std::u16string& copy) {
  const std::optional<std::string> native = SystemPath(copy);
  if (!last_ || !native || *native != last_->path) return std::nullopt;
  return last_->stamp;
}

void PosixFileSystem::Committed(const std::string& folder) {
  const auto listed = std::find_if(committed_.begin(), committed_.end(),
                                   [&folder](const auto& entry) { return entry.first == folder; });
  if (listed != committed_.end()) return;
  // The flush comes after EndPlan, through the copy just committed: its file system is the one
  // written, and a folder open for its path alone could not be flushed.
  const int copy = last_ ? last_->fd.Get() : -1;
  committed_.emplace_back(folder, Fd(copy < 0 ? -1 : ::fcntl(copy, F_DUPFD_CLOEXEC, 0)));
}

CommitForm PosixFileSystem::FormFor(int dir, const std::string& folder) {
  const auto known = forms_.find(folder);
  if (known != forms_.end()) return known->second;
  const CommitForm form = ProbeCommitForm(dir, folder);
  forms_.emplace(folder, form);
  return form;
}

FileSystem::CopyResult PosixFileSystem::CopyNow(const std::string& src_path, const std::string& dst_path,
                                                const CopyProgressFn& progress) {
  // Non-blocking so that a pipe put in the file's place cannot hang the run before the check.
  Fd src(::open(src_path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (src.Get() < 0) FailOn(errno, msg::kCannotOpen, src_path);
  struct stat st {};
  if (::fstat(src.Get(), &st) != 0) FailOn(errno, msg::kCannotRead, src_path);
  if (!S_ISREG(st.st_mode)) FailOn(EINVAL, msg::kNotRegularFile, src_path);

  const std::string folder = ParentFolder(dst_path);
  Fd own;
  const int dir = OpenFolder(folder, own);
  if (dir < 0) FailOn(errno, msg::kCannotCreateFileIn, folder);
  const CommitForm form = FormFor(dir, folder);
  const std::string name = LastComponent(dst_path);
  if (form == CommitForm::kDirect) return CopyDirect(src.Get(), st, src_path, dir, name, dst_path, progress);
  const mode_t mode = CopyMode(st);
  TempFile temp(dir);
  if (form == CommitForm::kUnnamed) {
    temp.fd.Reset(::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (temp.fd.Get() < 0) FailOn(errno, msg::kCannotCreateFileIn, folder);
  } else {
    OpenNamedTemp(folder, temp);
  }
  CopyFileData(src.Get(), st, temp.fd.Get(), buffer_, progress, cancel_.get_token(), src_path, dst_path);
  // A cancel during the last progress report still drops the file: it has no name yet.
  if (cancel_.stop_requested()) FailOn(ECANCELED, msg::kCopyStopped, dst_path);
  const bool mode_exact = temp.named.empty() && UmaskKeeps(umask_, mode);
  CopyFileMetadata(temp.fd.Get(), st, mode_exact, dst_path);
  if (!Commit(temp, form, name, dst_path, link_by_fd_refused_)) return CopyResult::kNameTaken;
  // The temporary name of a linked copy goes before the stamp, which its removal changes.
  if (!temp.named.empty()) {
    ::unlinkat(dir, temp.named.c_str(), 0);
    temp.named.clear();
  }
  Remember(dst_path, std::move(temp.fd));
  return CopyResult::kCopied;
}

// On file systems without any atomic commit (FAT, exFAT) the copy is written under its name, which
// it takes with O_EXCL so that nothing is ever replaced, and removed again on any failure, a
// stop included. Only a kill of the process in mid-file (SIGKILL, a power cut) can leave a
// partial copy there: such a file system offers no way to prevent it.
FileSystem::CopyResult PosixFileSystem::CopyDirect(int src, const struct stat& st, const std::string& src_path,
                                                   int dir, const std::string& name, const std::string& dst_path,
                                                   const CopyProgressFn& progress) {
  const mode_t mode = CopyMode(st);
  Fd dst(::openat(dir, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode));
  if (dst.Get() < 0) {
    if (errno == EEXIST) return CopyResult::kNameTaken;
    FailOn(errno, msg::kCannotCreate, dst_path);
  }
  struct stat own {};
  if (::fstat(dst.Get(), &own) != 0) {
    const int err = errno;
    ::unlinkat(dir, name.c_str(), 0);  // just made by the open above, under a name that was free
    FailOn(err, msg::kCannotCreate, dst_path);
  }
  try {
    CopyFileData(src, st, dst.Get(), buffer_, progress, cancel_.get_token(), src_path, dst_path);
    if (cancel_.stop_requested()) FailOn(ECANCELED, msg::kCopyStopped, dst_path);
    CopyFileMetadata(dst.Get(), st, UmaskKeeps(umask_, mode), dst_path);
    // The copy stays open for its stamp and its check; the close below still reports late errors.
    Fd kept(::dup(dst.Get()));
    if (kept.Get() < 0) FailOn(errno, msg::kCannotWrite, dst_path);
    // FUSE file systems report some write errors only when the file is closed.
    if (dst.Close() != 0) FailOn(errno, msg::kCannotWrite, dst_path);
    // Inode numbers there are made up at every mount: the bytes, read back from the source
    // just copied, tell the copy after a remount.
    const ContentHash content = HashDescriptor(src, buffer_.Get(), CopyBuffer::Size(), src_path);
    Remember(dst_path, std::move(kept), content);
  } catch (...) {
    RemoveOwn(dir, name, own);
    throw;
  }
  return CopyResult::kCopied;
}

}  // namespace sorvel::platform

namespace sorvel::platform {

bool PosixFileSystem::VerifyCopy(const std::u16string& source, const std::u16string& copy,
                                 const CopyProgressFn& progress) {
  const std::string src_path = SystemPathOrThrow(source);
  const std::string dst_path = SystemPathOrThrow(copy);
  const bool committed = last_ && last_->path == dst_path;
  // A copy checked ahead was checked in full before its commit, which changed none of its bytes.
  const bool checked = committed && last_->same.has_value();
  const bool checked_same = checked && *last_->same;
  Fd src;
  if (!checked) {
    src.Reset(::open(src_path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (src.Get() < 0) FailOn(errno, msg::kCannotOpen, src_path);
  }
  // The copy just committed is read through its own descriptor, never looked up again by name.
  Fd own;
  const int dir = OpenFolder(ParentFolder(dst_path), own);
  if (dir < 0) FailOn(errno, msg::kCannotOpen, dst_path);
  const std::string name = LastComponent(dst_path);
  Fd opened;
  if (!committed) {
    opened.Reset(::openat(dir, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW));
    if (opened.Get() < 0) FailOn(errno, msg::kCannotOpen, dst_path);
  }
  const Fd& dst = opened.Get() >= 0 ? opened : last_->fd;
  // The name may have been given to another file since the check opened it; that one stays.
  const auto remove_copy = [&] {
    struct stat checked_copy {};
    struct stat now {};
    if (::fstat(dst.Get(), &checked_copy) == 0 && ::fstatat(dir, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
        checked_copy.st_dev == now.st_dev && checked_copy.st_ino == now.st_ino &&
        ::unlinkat(dir, name.c_str(), 0) != 0) {
      FailOn(errno, msg::kCannotRemove, dst_path);
    }
  };
  // A cancel drops the file in hand: a copy not checked to its end is not left either.
  const CopyProgressFn checking = [&](std::uint64_t done, std::uint64_t total) {
    if (progress) progress(done, total);
    if (cancel_.stop_requested()) FailOn(ECANCELED, msg::kCopyStopped, dst_path);
  };
  bool same = false;
  try {
    if (cancel_.stop_requested()) FailOn(ECANCELED, msg::kCopyStopped, dst_path);
    if (checked) {
      const std::uint64_t total = last_->stamp.size * 2;
      checking(total, total);
      same = checked_same;
    } else {
      same = verifier_.Matches(src.Get(), dst.Get(), checking, src_path, dst_path);
    }
  } catch (...) {
    if (cancel_.stop_requested()) remove_copy();
    throw;
  }
  if (!same) remove_copy();
  return same;
}

}  // namespace sorvel::platform

namespace sorvel::platform {

std::unique_ptr<FileSystem> MakeSystemFileSystem() { return std::make_unique<PosixFileSystem>(); }

}  // namespace sorvel::platform
