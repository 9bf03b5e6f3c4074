#pragma once

// The Win32 primitives that the system libraries share on Windows; only their Windows sources
// include this header.
#include <windows.h>
#undef Yield  // windows.h makes it a macro, which would rename RunEvents::Yield

#include <functional>
#include <string>
#include <string_view>
#include <system_error>

#include "core/messages.h"

namespace sorvel::platform {

/// Owns one handle; both INVALID_HANDLE_VALUE and null mean none.
class Handle {
 public:
  explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  Handle(Handle&& other) noexcept : handle_(other.Release()) {}
  Handle& operator=(Handle&& other) noexcept;
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle();
  HANDLE Get() const { return handle_; }
  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  void Reset(HANDLE handle = INVALID_HANDLE_VALUE);
  /// Gives the handle up to the caller, who closes it.
  HANDLE Release() {
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle;
  }
  /// Closes now; false when CloseHandle failed (GetLastError tells why).
  bool Close();

 private:
  HANDLE handle_;
};

/// ERROR_DIRECTORY_NOT_SUPPORTED, which mingw-w64's headers lack: a folder where a file is wanted.
inline constexpr DWORD kErrorIsFolder = 336;

/// The error codes of GetLastError: messages in the user's language (FormatMessageW) as UTF-8, and
/// the std::errc conditions of the common ones (ERROR_DISK_FULL is no_space_on_device).
const std::error_category& Win32Category();
inline std::error_code Win32Error(DWORD error) { return {static_cast<int>(error), Win32Category()}; }

/// The system's text for an error code, in the user's language, without its line end.
std::u16string Win32ErrorText(DWORD error);

/// Throws std::system_error for `error`, naming what failed and the path; the failure's number is
/// the system's code, as the error report shows it.
[[noreturn]] void FailOnWin32(DWORD error, Message what, const std::string& path);
/// The same for GetLastError().
[[noreturn]] void FailOnLastError(Message what, const std::string& path);
/// Throws std::system_error for `error` with a description already filled in.
[[noreturn]] void ThrowWin32(DWORD error, const std::string& what);

/// The long form of a path the system libraries hold as UTF-8 (see LongPath).
std::wstring LongPathOfUtf8(std::string_view path);

/// One pass over the entries of a folder (FindFirstFileExW, basic information, large fetch), "."
/// and ".." left out, each entry's attributes as the folder holds them (links not followed);
/// `each` gives false to stop. False when the folder cannot be read (GetLastError tells why).
bool ForEachFolderEntry(const std::u16string& folder, const std::function<bool(const WIN32_FIND_DATAW&)>& each);

/// The program's text as the wide-character calls take it; both are UTF-16, only the type differs.
std::wstring Wide(std::u16string_view text);
std::u16string FromWide(std::wstring_view text);

/// The path in the form with no MAX_PATH limit: "/" turned into "\", "." and ".." taken out, an
/// absolute path prefixed ("C:\a" as "\\?\C:\a", "\\server\share\a" as "\\?\UNC\server\share\a")
/// and a relative one joined with the working folder first. Names keep their trailing dots and
/// spaces. Throws EINVAL for a path holding U+0000.
std::wstring LongPath(std::u16string_view path);

}  // namespace sorvel::platform
