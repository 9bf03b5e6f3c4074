/*
 * Wraps the Win32 calls the rest of the platform code leans on: owned handles, system errors as
 * C++ exceptions, folder listing and path conversion. Failures either throw std::system_error
 * through the FailOn and Throw functions or, in ForEachFolderEntry, return false with the thread's
 * last error set for the caller to read. Paths pass through LongPath before they reach the file
 * calls, which frees them from the MAX_PATH limit.
 */
#include "system/win32.h"

#include <cerrno>
#include <vector>

#include "core/failure.h"
#include "core/utf.h"
#include "system/path.h"

namespace sorvel::platform {
namespace {

// Lets callers compare a Win32 error with portable std::errc values: both a sharing and a lock
// violation, for example, equal device_or_resource_busy. Several codes may share one condition,
// but the original code stays in the error itself.
class Win32ErrorCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "win32"; }
  std::string message(int code) const override { return ToUtf8(Win32ErrorText(static_cast<DWORD>(code))); }
  std::error_condition default_error_condition(int code) const noexcept override {
    switch (static_cast<DWORD>(code)) {
      case ERROR_FILE_NOT_FOUND:
      case ERROR_PATH_NOT_FOUND:
      case ERROR_INVALID_DRIVE:
      case ERROR_BAD_NETPATH:
        return std::errc::no_such_file_or_directory;
      case ERROR_ACCESS_DENIED:
      case ERROR_WRITE_PROTECT:
        return std::errc::permission_denied;
      case ERROR_SHARING_VIOLATION:
      case ERROR_LOCK_VIOLATION:
        return std::errc::device_or_resource_busy;
      case ERROR_FILE_EXISTS:
      case ERROR_ALREADY_EXISTS:
        return std::errc::file_exists;
      case ERROR_DISK_FULL:
      case ERROR_HANDLE_DISK_FULL:
        return std::errc::no_space_on_device;
      case ERROR_DIR_NOT_EMPTY:
        return std::errc::directory_not_empty;
      case ERROR_FILENAME_EXCED_RANGE:
        return std::errc::filename_too_long;
      case ERROR_INVALID_NAME:
      case ERROR_INVALID_PARAMETER:
        return std::errc::invalid_argument;
      case ERROR_OPERATION_ABORTED:
      case ERROR_CANCELLED:
        return std::errc::operation_canceled;
      case ERROR_NOT_ENOUGH_MEMORY:
      case ERROR_OUTOFMEMORY:
        return std::errc::not_enough_memory;
      case ERROR_NOT_SUPPORTED:
      case ERROR_INVALID_FUNCTION:
        return std::errc::not_supported;
      case ERROR_NOT_SAME_DEVICE:
        return std::errc::cross_device_link;
      case ERROR_DIRECTORY:
        return std::errc::not_a_directory;
      case kErrorIsFolder:
        return std::errc::is_a_directory;
      default:
        // A code without a counterpart stays in this category and so equals no std::errc value.
        return {code, *this};
    }
  }
};

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// The length of the root of an absolute path ("C:\" is 3, "\\server\share\" up to its end), or
// 0 when the path is not absolute.
std::size_t RootLength(std::u16string_view path) {
  if (path.size() >= 3 && path[1] == u':' && IsSeparator(path[2])) return 3;
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    std::size_t at = 2;
    // Steps over the server and then the share, each with its separator: for "\\server\share\a"
    // the position goes from 2 to 9 to 15. A path that ends early just stops at its end.
    for (int part = 0; part < 2 && at <= path.size(); ++part) {
      while (at < path.size() && !IsSeparator(path[at])) ++at;
      if (at < path.size()) ++at;
    }
    return at;
  }
  return 0;
}

std::u16string WorkingFolder() {
  // With no buffer the call returns the size including the closing null; the second call returns
  // the length without it, hence the resize.
  const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
  std::wstring folder(size, L'\0');
  const DWORD length = ::GetCurrentDirectoryW(size, folder.data());
  folder.resize(length);
  return FromWide(folder);
}

}  // namespace

Handle& Handle::operator=(Handle&& other) noexcept {
  if (this != &other) Reset(other.Release());
  return *this;
}

Handle::~Handle() { Reset(); }

// Closes the handle held so far before taking the new one, so it must not be given the handle it
// already holds.
void Handle::Reset(HANDLE handle) {
  if (Valid()) ::CloseHandle(handle_);
  handle_ = handle;
}

// Unlike the destructor, tells whether closing worked; having nothing to close counts as success.
// The handle is forgotten even on failure, so it is not closed a second time.
bool Handle::Close() {
  const bool valid = Valid();
  const bool closed = !valid || ::CloseHandle(handle_) != 0;
  handle_ = INVALID_HANDLE_VALUE;
  return closed;
}

const std::error_category& Win32Category() {
  // One shared object, because error categories are compared by address.
  static const Win32ErrorCategory category;
  return category;
}

std::u16string Win32ErrorText(DWORD error) {
  wchar_t* buffer = nullptr;
  // The system allocates the buffer, which is why the address of the pointer is passed and
  // LocalFree must follow. Ignoring inserts keeps placeholders such as %1 from asking for
  // arguments that are not given.
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
      reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::u16string text = length > 0 ? FromWide({buffer, length}) : u"error " + DecimalText(error);
  if (buffer) ::LocalFree(buffer);
  while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r' || text.back() == u' ')) text.pop_back();
  return text;
}

void FailOnWin32(DWORD error, Message what, const std::string& path) {
  throw std::system_error(Win32Error(error), what + path);
}

// Call it straight after the failed call: any system call in between may replace the last error.
void FailOnLastError(Message what, const std::string& path) { FailOnWin32(::GetLastError(), what, path); }

void ThrowWin32(DWORD error, const std::string& what) { throw std::system_error(Win32Error(error), what); }

std::wstring LongPathOfUtf8(std::string_view path) { return LongPath(FromUtf8(path)); }

// Calls `each` for the entries of the folder except "." and "..". When `each` returns false the
// listing ends early, and that still counts as success.
bool ForEachFolderEntry(const std::u16string& folder, const std::function<bool(const WIN32_FIND_DATAW&)>& each) {
  const std::wstring pattern = LongPath(JoinPath(folder, std::u16string(u"*")));
  WIN32_FIND_DATAW entry{};
  const HANDLE find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr,
                                         FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // No entry at all, not even ".", is a drive's empty root; anything else is no folder.
    if (error != ERROR_FILE_NOT_FOUND) return false;
    const DWORD attributes = ::GetFileAttributesW(LongPath(folder).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return true;
    ::SetLastError(attributes == INVALID_FILE_ATTRIBUTES ? ERROR_PATH_NOT_FOUND : ERROR_DIRECTORY);
    return false;
  }
  bool stopped = false;
  for (;;) {
    const std::wstring_view name(entry.cFileName);
    if (name != L"." && name != L".." && !each(entry)) {
      stopped = true;
      break;
    }
    if (!::FindNextFileW(find, &entry)) break;
  }
  // Taken before FindClose, which may overwrite it. Running out of entries is the normal end; any
  // other error means the listing is incomplete.
  const DWORD error = stopped ? ERROR_NO_MORE_FILES : ::GetLastError();
  ::FindClose(find);
  if (error != ERROR_NO_MORE_FILES) {
    ::SetLastError(error);
    return false;
  }
  return true;
}


// wchar_t is 16 bits wide on Windows, so units are copied one to one, and lone surrogates survive
// in both directions.
std::wstring Wide(std::u16string_view text) { return {text.begin(), text.end()}; }

std::u16string FromWide(std::wstring_view text) { return {text.begin(), text.end()}; }

// Makes the path absolute and gives it the "\\?\" prefix. The system takes prefixed paths
// literally, so "/", "." and ".." must be resolved here first: "C:/a/../b" becomes "\\?\C:\b". An
// empty path gives the working folder.
std::wstring LongPath(std::u16string_view path) {
  // A null would otherwise cut the path short in the system call and name another file.
  if (path.find(u'\0') != std::u16string_view::npos) ThrowErrno(EINVAL, "path holds U+0000");
  if (path.starts_with(u"\\\\?\\")) return Wide(path);
  std::u16string whole(path);
  std::size_t root = RootLength(whole);
  if (root == 0 && path.size() >= 2 && path[1] == u':') {
    // "D:" and "D:a" are relative to the drive's own working folder, which the system keeps.
    const std::wstring drive = Wide(path.substr(0, 2));
    // The first call gives the size with the null, the second the length without it. With
    // "D:\work" as that drive's folder, "D:a" becomes "D:\work\a".
    std::wstring folder(::GetFullPathNameW(drive.c_str(), 0, nullptr, nullptr), L'\0');
    folder.resize(::GetFullPathNameW(drive.c_str(), static_cast<DWORD>(folder.size()), folder.data(), nullptr));
    whole = FromWide(folder) + u"\\" + std::u16string(path.substr(2));
    root = RootLength(whole);
  }
  if (root == 0) {
    const std::u16string folder = WorkingFolder();
    if (IsSeparator(path.empty() ? u'x' : path.front())) {
      whole = folder.substr(0, RootLength(folder)) + std::u16string(path.substr(1));  // "\a" on the working drive
    } else {
      whole = folder + u"\\" + std::u16string(path);
    }
    root = RootLength(whole);
  }
  std::vector<std::u16string_view> parts;
  const std::u16string_view rest = std::u16string_view(whole).substr(root);
  std::size_t at = 0;
  while (at <= rest.size()) {
    std::size_t end = at;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    const std::u16string_view part = rest.substr(at, end - at);
    if (part == u"..") {
      // At the root ".." has nothing to remove and is dropped, so "C:\..\a" is "C:\a".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != u".") {
      parts.push_back(part);
    }
    at = end + 1;
  }
  std::u16string prefix = whole.substr(0, root);
  for (char16_t& c : prefix) {
    if (c == u'/') c = u'\\';
  }
  // A share loses its two leading backslashes: "\\server\share\" becomes "\\?\UNC\server\share\".
  std::u16string out = prefix.starts_with(u"\\\\") ? u"\\\\?\\UNC\\" + prefix.substr(2) : u"\\\\?\\" + prefix;
  // Needed for a bare "\\server\share", whose root has no closing separator.
  if (!out.empty() && out.back() != u'\\') out.push_back(u'\\');
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out.push_back(u'\\');
    out += parts[i];
  }
  return Wide(out);
}

}  // namespace sorvel::platform
