#include "copying/file_system_win32.h"

#include <winioctl.h>

#include <algorithm>
#include <cstring>
#include <future>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "copying/copy_stamp_win32.h"
#include "copying/system_file_system.h"
#include "core/messages.h"
#include "core/utf.h"
#include "system/files.h"

namespace sorvel::platform {
namespace {

constexpr int kTempNameTries = 64;
constexpr std::string_view kTempStem = "sorvel";
// How often a flush that waits for the disk lets the caller's pause run.
constexpr auto kFlushPoll = std::chrono::milliseconds(5);
constexpr std::size_t kCopyBuffer = std::size_t{1} << 20;
// A copy reports its bytes every 4 MiB, as on POSIX: each report turns the window's event loop.
constexpr std::uint64_t kProgressStep = std::uint64_t{4} << 20;
/// Copies kept open for the flush; beyond them the oldest is flushed at once, so that a run of
/// many files does not hold thousands of handles.
constexpr std::size_t kUnflushedHandles = 1024;
constexpr std::size_t kFlushThreads = 8;

// Others may read a copy in the making and delete or rename it, but not write it.
constexpr DWORD kCopyShare = FILE_SHARE_READ | FILE_SHARE_DELETE;
constexpr DWORD kAnyShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The attributes a copy takes from its source; it is new, so it also has the archive attribute.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

bool Missing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME ||
         error == ERROR_BAD_NETPATH || error == ERROR_BAD_NET_NAME || error == ERROR_INVALID_DRIVE;
}

bool Taken(DWORD error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

// The folder part of a long path ("\\?\C:\a" gives "\\?\C:\", "\\?\C:\a\b" gives "\\?\C:\a").
std::wstring FolderOf(const std::wstring& path) {
  const std::size_t slash = path.rfind(L'\\');
  if (slash == std::wstring::npos) return path;
  const std::wstring folder = path.substr(0, slash);
  return folder.ends_with(L':') ? folder + L'\\' : folder;
}

std::wstring JoinLong(const std::wstring& folder, std::wstring_view name) {
  return folder.ends_with(L'\\') ? folder + std::wstring(name) : folder + L'\\' + std::wstring(name);
}

std::string Utf8(const std::wstring& path) {
  std::u16string text = FromWide(path);
  if (text.starts_with(u"\\\\?\\UNC\\")) {
    text = u"\\\\" + text.substr(8);
  } else if (text.starts_with(u"\\\\?\\")) {
    text = text.substr(4);
  }
  return ToUtf8(text);
}

// The attributes and times given to a file by handle; zero times are left as they are.
bool SetBasic(HANDLE file, DWORD attributes, const LARGE_INTEGER* written = nullptr,
              const LARGE_INTEGER* accessed = nullptr) {
  FILE_BASIC_INFO basic{};
  if (written) basic.LastWriteTime = *written;
  if (accessed) basic.LastAccessTime = *accessed;
  basic.FileAttributes = attributes;
  return ::SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic) != 0;
}

bool MarkForDeletion(HANDLE file, bool remove) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = remove ? TRUE : FALSE;
  return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

// Removes the open file: the read-only attribute, which forbids it, taken away first.
bool RemoveOpen(HANDLE file) {
  SetBasic(file, FILE_ATTRIBUTE_NORMAL);
  return MarkForDeletion(file, true);
}

// The temporary copy: marked for deletion from its creation to its commit, so that the system
// removes it when the handle closes, a crash of this process included.
class TempFile {
 public:
  TempFile() = default;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() { Drop(); }

  /// Creates the file under a new name in `folder`; gives false when the name is taken.
  bool Create(const std::wstring& folder, const std::wstring& name, const std::u16string& shown) {
    path_ = JoinLong(folder, name);
    file_.Reset(::CreateFileW(path_.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, kCopyShare, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file_.Valid()) {
      const DWORD error = ::GetLastError();
      if (Taken(error)) return false;
      FailOnWin32(error, msg::kCannotCreateFileIn, ToUtf8(shown));
    }
    marked_ = MarkForDeletion(file_.Get(), true);
    return true;
  }

  HANDLE Get() const { return file_.Get(); }

  /// Gives the file its name; false when the name is taken, and the file is then dropped.
  bool CommitAs(const std::wstring& target, const std::u16string& shown) {
    if (marked_ && !MarkForDeletion(file_.Get(), false)) FailOnLastError(msg::kCannotCreate, ToUtf8(shown));
    marked_ = false;
    // The system's own form of the path ("\\??\\C:\\a"), which the rename by handle takes whole.
    const std::wstring name = L"\\??\\" + target.substr(4);
    const std::size_t size = sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t);
    std::vector<unsigned char> storage(size, 0);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(storage.data());
    rename->ReplaceIfExists = FALSE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
    std::memcpy(rename->FileName, name.data(), name.size() * sizeof(wchar_t));
    DWORD error = ERROR_SUCCESS;
    if (!::SetFileInformationByHandle(file_.Get(), FileRenameInfo, rename, static_cast<DWORD>(size))) {
      error = ::GetLastError();
      // A file system without renames by handle: the rename by name refuses an existing name too.
      if (!Taken(error) && error != ERROR_ACCESS_DENIED &&
          ::MoveFileExW(path_.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
        error = ERROR_SUCCESS;
      } else if (!Taken(error) && error != ERROR_ACCESS_DENIED) {
        error = ::GetLastError();
      }
    }
    if (error == ERROR_SUCCESS) {
      committed_ = true;
      path_ = target;
      return true;
    }
    Drop();
    if (Taken(error)) return false;
    FailOnWin32(error, msg::kCannotCreate, ToUtf8(shown));
  }

  /// The committed copy's handle, given up by the temporary file.
  Handle Release() { return std::move(file_); }

 private:
  void Drop() {
    if (committed_ || !file_.Valid()) return;
    const bool removed = marked_ || RemoveOpen(file_.Get());
    file_.Reset();
    if (!removed) {
      ::SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
      ::DeleteFileW(path_.c_str());
    }
  }

  std::wstring path_;
  Handle file_;
  bool marked_ = false;
  bool committed_ = false;
};

// The allocated ranges of a sparse file, or nothing when the file system cannot tell them.
std::optional<std::vector<FILE_ALLOCATED_RANGE_BUFFER>> AllocatedRanges(HANDLE file, std::uint64_t size) {
  std::vector<FILE_ALLOCATED_RANGE_BUFFER> ranges;
  FILE_ALLOCATED_RANGE_BUFFER query{};
  query.FileOffset.QuadPart = 0;
  query.Length.QuadPart = static_cast<LONGLONG>(size);
  std::vector<FILE_ALLOCATED_RANGE_BUFFER> chunk(64);
  for (;;) {
    DWORD got = 0;
    const BOOL done = ::DeviceIoControl(file, FSCTL_QUERY_ALLOCATED_RANGES, &query, sizeof query, chunk.data(),
                                        static_cast<DWORD>(chunk.size() * sizeof chunk[0]), &got, nullptr);
    if (!done && ::GetLastError() != ERROR_MORE_DATA) return std::nullopt;
    const std::size_t count = got / sizeof chunk[0];
    ranges.insert(ranges.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(count));
    if (done || count == 0) return ranges;
    const FILE_ALLOCATED_RANGE_BUFFER& last = chunk[count - 1];
    const LONGLONG next = last.FileOffset.QuadPart + last.Length.QuadPart;
    query.Length.QuadPart -= next - query.FileOffset.QuadPart;
    query.FileOffset.QuadPart = next;
  }
}

struct CopyTarget {
  HANDLE file;
  const std::string& from;
  const std::string& to;
  const CopyProgressFn& progress;
  const std::atomic<bool>& cancel;
  std::uint64_t total;
  std::uint64_t done = 0;  ///< how far into the file the copy has come
  std::uint64_t next_report = kProgressStep;
};

// Copies `length` bytes from `offset` of the source to the same offset of the copy; gives false
// when the source ended first. Both are read and written in turn from there: a read or write at an
// offset costs many times more under wine.
bool CopyRange(HANDLE source, CopyTarget& target, AlignedBuffer& buffer, std::uint64_t offset, std::uint64_t length) {
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(offset);
  if (!::SetFilePointerEx(source, at, nullptr, FILE_BEGIN)) FailOnLastError(msg::kCannotRead, target.from);
  if (!::SetFilePointerEx(target.file, at, nullptr, FILE_BEGIN)) FailOnLastError(msg::kCannotWrite, target.to);
  while (length > 0) {
    if (target.cancel.load()) FailOnWin32(ERROR_OPERATION_ABORTED, msg::kCopyStopped, target.to);
    const DWORD want = static_cast<DWORD>(std::min<std::uint64_t>(length, buffer.Size()));
    DWORD got = 0;
    if (!::ReadFile(source, buffer.Get(), want, &got, nullptr)) {
      if (::GetLastError() == ERROR_HANDLE_EOF) return false;
      FailOnLastError(msg::kCannotRead, target.from);
    }
    if (got == 0) return false;
    DWORD put = 0;
    if (!::WriteFile(target.file, buffer.Get(), got, &put, nullptr) || put != got) {
      FailOnLastError(msg::kCannotWrite, target.to);
    }
    offset += got;
    length -= got;
    // Its place in the file, as on POSIX: the holes of a sparse copy count as done.
    target.done = offset;
    if (target.progress && target.done >= target.next_report) {
      target.progress(target.done, target.total);
      target.next_report = target.done + kProgressStep;
    }
  }
  return true;
}

// Writes the source's bytes into the copy: the whole file, or only its allocated ranges where
// both file systems keep holes. Throws when the source ends before its size.
void CopyData(HANDLE source, DWORD attributes, CopyTarget& target, AlignedBuffer& buffer) {
  const std::uint64_t size = target.total;
  if (size == 0) return;
  std::optional<std::vector<FILE_ALLOCATED_RANGE_BUFFER>> ranges;
  if ((attributes & FILE_ATTRIBUTE_SPARSE_FILE) != 0) {
    ranges = AllocatedRanges(source, size);
    DWORD ignored = 0;
    if (ranges && !::DeviceIoControl(target.file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr)) {
      ranges.reset();
    }
  }
  if (ranges) {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    if (!::SetFileInformationByHandle(target.file, FileEndOfFileInfo, &end, sizeof end)) {
      FailOnLastError(msg::kCannotWrite, target.to);
    }
    for (const FILE_ALLOCATED_RANGE_BUFFER& range : *ranges) {
      const auto offset = static_cast<std::uint64_t>(range.FileOffset.QuadPart);
      const auto length = std::min(static_cast<std::uint64_t>(range.Length.QuadPart), size - std::min(size, offset));
      if (!CopyRange(source, target, buffer, offset, length)) FailOnWin32(ERROR_HANDLE_EOF, msg::kCannotRead, target.from);
    }
    return;
  }
  // The whole size at once: a disk too small says so before anything is written.
  FILE_ALLOCATION_INFO allocation{};
  allocation.AllocationSize.QuadPart = static_cast<LONGLONG>(size);
  if (!::SetFileInformationByHandle(target.file, FileAllocationInfo, &allocation, sizeof allocation)) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) FailOnWin32(error, msg::kCannotWrite, target.to);
  }
  if (!CopyRange(source, target, buffer, 0, size)) FailOnWin32(ERROR_HANDLE_EOF, msg::kCannotRead, target.from);
}

// The device path of the volume that holds `path` ("\\.\C:"), or nothing.
std::optional<std::wstring> VolumeDevice(const std::wstring& path) {
  std::wstring root(MAX_PATH + 1, L'\0');
  if (!::GetVolumePathNameW(path.c_str(), root.data(), static_cast<DWORD>(root.size()))) return std::nullopt;
  root.resize(std::wcslen(root.c_str()));
  std::wstring volume(MAX_PATH + 1, L'\0');
  if (!::GetVolumeNameForVolumeMountPointW(root.c_str(), volume.data(), static_cast<DWORD>(volume.size()))) {
    return std::nullopt;
  }
  volume.resize(std::wcslen(volume.c_str()));
  if (volume.ends_with(L'\\')) volume.pop_back();
  return volume;
}

}  // namespace

Win32FileSystem::Win32FileSystem() = default;
Win32FileSystem::~Win32FileSystem() = default;

bool Win32FileSystem::FolderExists(const std::u16string& path) {
  if (path.empty()) return false;
  const DWORD attributes = ::GetFileAttributesW(LongPath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

SourceKind Win32FileSystem::ExamineSource(const std::u16string& path) {
  const std::wstring native = LongPath(path);
  DWORD attributes = ::GetFileAttributesW(native.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    if (Missing(error)) return SourceKind::kMissing;
    FailOnWin32(error, msg::kCannotLookUp, ToUtf8(path));
  }
  if ((attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0) return SourceKind::kHidden;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    // A link counts as what it leads to; one that leads nowhere, as nothing.
    const Handle target(::CreateFileW(native.c_str(), FILE_READ_ATTRIBUTES, kAnyShare, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!target.Valid() || !::GetFileInformationByHandle(target.Get(), &info)) return SourceKind::kMissing;
    attributes = info.dwFileAttributes;
  }
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) return SourceKind::kNotRegular;
  return SourceKind::kNormal;
}

std::size_t Win32FileSystem::NameLimit(const std::u16string& folder) {
  const std::wstring native = LongPath(folder);
  if (const auto known = name_limits_.find(native); known != name_limits_.end()) return known->second;
  std::wstring root(native.size() + 2, L'\0');
  if (!::GetVolumePathNameW(native.c_str(), root.data(), static_cast<DWORD>(root.size()))) {
    FailOnLastError(msg::kCannotReadNameLimit, ToUtf8(folder));
  }
  root.resize(std::wcslen(root.c_str()));
  if (!root.ends_with(L'\\')) root.push_back(L'\\');
  DWORD longest = 0;
  if (!::GetVolumeInformationW(root.c_str(), nullptr, 0, nullptr, &longest, nullptr, nullptr, 0)) {
    FailOnLastError(msg::kCannotReadNameLimit, ToUtf8(folder));
  }
  const std::size_t limit = longest == 0 ? SIZE_MAX : longest;
  name_limits_.emplace(native, limit);
  return limit;
}

std::size_t Win32FileSystem::NameLength(const std::u16string& /*folder*/, std::u16string_view name) {
  return name.size();
}

bool Win32FileSystem::NameTaken(const std::u16string& path) {
  if (::GetFileAttributesW(LongPath(path).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  const DWORD error = ::GetLastError();
  if (Missing(error)) return false;
  FailOnWin32(error, msg::kCannotLookUp, ToUtf8(path));
}

bool Win32FileSystem::ListNames(const std::u16string& folder, const NameFn& each) {
  const std::wstring pattern = JoinLong(LongPath(folder), L"*");
  WIN32_FIND_DATAW entry{};
  const HANDLE find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr,
                                         FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_FILE_NOT_FOUND;  // an empty root
  std::u16string name;
  bool whole = true;
  for (;;) {
    const std::wstring_view found(entry.cFileName);
    if (found != L"." && found != L"..") {
      name.assign(found.begin(), found.end());
      each(name);
    }
    if (!::FindNextFileW(find, &entry)) {
      whole = ::GetLastError() == ERROR_NO_MORE_FILES;
      break;
    }
  }
  ::FindClose(find);
  return whole;
}

void Win32FileSystem::CreateFolder(const std::u16string& path) {
  const std::wstring native = LongPath(path);
  if (::CreateDirectoryW(native.c_str(), nullptr)) return;
  const DWORD error = ::GetLastError();
  // A folder made by someone else at the same moment serves as well as our own.
  if (Taken(error) && FolderExists(path)) return;
  FailOnWin32(error, msg::kCannotCreateFolder, ToUtf8(path));
}

FileSystem::CopyResult Win32FileSystem::CopyNewFile(const std::u16string& from, const std::u16string& to,
                                                    const CopyProgressFn& progress) {
  Unflushed();
  if (cancel_.load()) FailOnWin32(ERROR_OPERATION_ABORTED, msg::kCopyStopped, ToUtf8(to));
  return CopyNow(from, to, progress);
}

FileSystem::CopyResult Win32FileSystem::CopyNow(const std::u16string& from, const std::u16string& to,
                                                const CopyProgressFn& progress) {
  const std::string from_text = ToUtf8(from);
  const std::string to_text = ToUtf8(to);
  // Others may go on reading the source, but a file open for writing is in use and not copied.
  const Handle source(::CreateFileW(LongPath(from).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!source.Valid()) FailOnLastError(msg::kCannotOpen, from_text);
  FILE_BASIC_INFO info{};
  FILE_STANDARD_INFO standard{};
  if (!::GetFileInformationByHandleEx(source.Get(), FileBasicInfo, &info, sizeof info) ||
      !::GetFileInformationByHandleEx(source.Get(), FileStandardInfo, &standard, sizeof standard)) {
    FailOnLastError(msg::kCannotRead, from_text);
  }
  if (standard.Directory || (info.FileAttributes & FILE_ATTRIBUTE_DEVICE) != 0 ||
      ::GetFileType(source.Get()) != FILE_TYPE_DISK) {
    FailOnWin32(ERROR_INVALID_PARAMETER, msg::kNotRegularFile, from_text);
  }
  const std::wstring target = LongPath(to);
  const std::wstring folder = FolderOf(target);
  SweepOnce(folder);

  TempFile temp;
  bool created = false;
  for (int attempt = 0; attempt < kTempNameTries && !created; ++attempt) {
    created = temp.Create(folder, Wide(FromUtf8(TempFileName(kTempStem))), FromWide(folder));
  }
  if (!created) FailOnWin32(ERROR_FILE_EXISTS, msg::kNoFreeTempName, Utf8(folder));
  if (!buffer_) buffer_ = std::make_unique<AlignedBuffer>(kCopyBuffer);
  CopyTarget copy{temp.Get(), from_text, to_text, progress, cancel_, static_cast<std::uint64_t>(standard.EndOfFile.QuadPart)};
  CopyData(source.Get(), info.FileAttributes, copy, *buffer_);
  // A cancel during the last progress report still drops the file: it has no name yet.
  if (cancel_.load()) FailOnWin32(ERROR_OPERATION_ABORTED, msg::kCopyStopped, to_text);
  const DWORD attributes = (info.FileAttributes & kKeptAttributes) | FILE_ATTRIBUTE_ARCHIVE;
  if (!SetBasic(temp.Get(), attributes, &info.LastWriteTime, &info.LastAccessTime)) {
    FailOnLastError(msg::kCannotSetTime, to_text);
  }
  if (!temp.CommitAs(target, to)) return CopyResult::kNameTaken;
  // The copy is kept open for its stamp, its check and its flush, with no right that would stand
  // in the way of anyone opening it, the one who removes it included.
  Handle written = temp.Release();
  Handle kept(::ReOpenFile(written.Get(), FILE_READ_ATTRIBUTES, kAnyShare, 0));
  if (!kept.Valid()) kept = std::move(written);
  // The volume's serial number, slow to ask for under wine, is asked once for each folder.
  const auto volume = volumes_.find(folder);
  const CopyStamp stamp = StampOfHandle(kept.Get(), to_text,
                                        volume == volumes_.end() ? std::nullopt : std::optional(volume->second));
  volumes_.emplace(folder, stamp.device);
  last_.emplace(LastCopy{target, std::move(kept), stamp});
  return CopyResult::kCopied;
}

void Win32FileSystem::SweepOnce(const std::wstring& folder) {
  if (!swept_.insert(folder).second) return;
  std::vector<std::wstring> left;
  ListNames(FromWide(folder), [&left](std::u16string_view name) {
    if (IsLeftTempFile(ToUtf8(std::u16string(name)), kTempStem)) left.push_back(Wide(name));
  });
  for (const std::wstring& name : left) {
    const std::wstring path = JoinLong(folder, name);
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(path.c_str());
  }
}

void Win32FileSystem::Unflushed() {
  if (!last_) return;
  unflushed_.push_back(PendingFlush{std::move(last_->path), last_->stamp.device, std::move(last_->file)});
  last_.reset();
  // A long run does not hold a handle of every copy until its end.
  if (unflushed_.size() >= kUnflushedHandles) Flush();
}

void Win32FileSystem::EndPlan() {
  Unflushed();
  swept_.clear();
  name_limits_.clear();
  volumes_.clear();
  cancel_.store(false);
}

void Win32FileSystem::Flush() {
  if (last_) {
    unflushed_.push_back(PendingFlush{std::move(last_->path), last_->stamp.device, std::move(last_->file)});
    last_.reset();
  }
  std::vector<PendingFlush> files = std::move(unflushed_);
  unflushed_.clear();
  if (!flush_pause_) {
    FlushPending(files);
    return;
  }
  auto flushed = std::async(std::launch::async, [&files] { FlushPending(files); });
  while (flushed.wait_for(kFlushPoll) != std::future_status::ready) flush_pause_();
  flushed.get();
}

void Win32FileSystem::FlushPending(std::vector<PendingFlush>& files) {
  // The whole volume at once, where it may be opened (it needs rights most users lack); the files
  // on the others one by one.
  std::vector<std::uint64_t> volumes_flushed;
  std::vector<std::uint64_t> volumes_refused;
  std::vector<PendingFlush*> each;
  for (PendingFlush& pending : files) {
    const auto listed = [&](const std::vector<std::uint64_t>& volumes) {
      return std::find(volumes.begin(), volumes.end(), pending.volume) != volumes.end();
    };
    if (listed(volumes_flushed)) continue;
    if (!listed(volumes_refused)) {
      const std::optional<std::wstring> device = VolumeDevice(pending.path);
      const Handle volume(device ? ::CreateFileW(device->c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                 nullptr, OPEN_EXISTING, 0, nullptr)
                                 : INVALID_HANDLE_VALUE);
      if (volume.Valid() && ::FlushFileBuffers(volume.Get())) {
        volumes_flushed.push_back(pending.volume);
        continue;
      }
      volumes_refused.push_back(pending.volume);
    }
    each.push_back(&pending);
  }
  // On several threads at once, as the file system then writes its journal once for many files.
  std::atomic<std::size_t> next{0};
  std::atomic<DWORD> error{ERROR_SUCCESS};
  std::atomic<std::size_t> failed_at{0};
  const auto flush_some = [&] {
    for (std::size_t i = next++; i < each.size(); i = next++) {
      const Handle writer(::ReOpenFile(each[i]->file.Get(), GENERIC_WRITE, kAnyShare, 0));
      if (!::FlushFileBuffers(writer.Valid() ? writer.Get() : each[i]->file.Get())) {
        DWORD none = ERROR_SUCCESS;
        if (error.compare_exchange_strong(none, ::GetLastError())) failed_at = i;
      }
    }
  };
  std::vector<std::thread> helpers;
  const std::size_t threads = std::min<std::size_t>(kFlushThreads, each.size());
  for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(flush_some);
  flush_some();
  for (std::thread& helper : helpers) helper.join();
  if (error != ERROR_SUCCESS) FailOnWin32(error, msg::kCannotFlush, Utf8(FolderOf(each[failed_at]->path)));
}

void Win32FileSystem::Cancel() { cancel_.store(true); }

std::optional<CopyStamp> Win32FileSystem::CommittedStamp(const std::u16string& copy) {
  if (!last_ || LongPath(copy) != last_->path) return std::nullopt;
  return last_->stamp;
}

bool Win32FileSystem::VerifyCopy(const std::u16string& source, const std::u16string& copy,
                                 const CopyProgressFn& progress) {
  const std::string from_text = ToUtf8(source);
  const std::string to_text = ToUtf8(copy);
  const std::wstring native = LongPath(copy);
  const Handle src(::CreateFileW(LongPath(source).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!src.Valid()) FailOnLastError(msg::kCannotOpen, from_text);
  constexpr DWORD kAccess = GENERIC_READ | DELETE | FILE_WRITE_ATTRIBUTES;
  constexpr DWORD kUnbuffered = FILE_FLAG_NO_BUFFERING | FILE_FLAG_SEQUENTIAL_SCAN;
  // The file just committed is opened again through its own handle, never looked up by name.
  Handle dst;
  if (last_ && last_->path == native) dst.Reset(::ReOpenFile(last_->file.Get(), kAccess, kAnyShare, kUnbuffered));
  if (!dst.Valid()) {
    dst.Reset(::CreateFileW(native.c_str(), kAccess, kAnyShare, nullptr, OPEN_EXISTING,
                            kUnbuffered | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!dst.Valid()) FailOnLastError(msg::kCannotOpen, to_text);
    if (last_ && last_->path == native && IdOfHandle(dst.Get()) != FolderId{last_->stamp.device, last_->stamp.inode}) {
      FailOnWin32(ERROR_FILE_NOT_FOUND, msg::kCannotOpen, to_text);  // another file stands under its name now
    }
  }
  const auto remove_copy = [&] {
    if (!RemoveOpen(dst.Get())) FailOnLastError(msg::kCannotRemove, to_text);
  };
  if (!buffer_) buffer_ = std::make_unique<AlignedBuffer>(kCopyBuffer);
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(src.Get(), &size)) FailOnLastError(msg::kCannotRead, from_text);
  const std::uint64_t total = 2 * static_cast<std::uint64_t>(size.QuadPart);
  // A cancel drops the file in hand: a copy not checked to its end is not left either.
  const auto checking = [&](std::uint64_t base) {
    return [&, base](std::uint64_t done) {
      if (progress) progress(base + done, total);
      if (cancel_.load()) FailOnWin32(ERROR_OPERATION_ABORTED, msg::kCopyStopped, to_text);
    };
  };
  bool same = false;
  try {
    if (cancel_.load()) FailOnWin32(ERROR_OPERATION_ABORTED, msg::kCopyStopped, to_text);
    const ContentHash want = HashHandle(src.Get(), buffer_->Get(), buffer_->Size(), from_text, checking(0));
    const ContentHash got = HashHandle(dst.Get(), buffer_->Get(), buffer_->Size(), to_text, checking(total / 2));
    if (progress) progress(total, total);
    same = want == got;
  } catch (...) {
    if (cancel_.load()) remove_copy();
    throw;
  }
  if (!same) remove_copy();
  return same;
}

std::unique_ptr<FileSystem> MakeSystemFileSystem() { return std::make_unique<Win32FileSystem>(); }

}  // namespace sorvel::platform
