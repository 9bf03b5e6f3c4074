#include "system/atomic_file.h"

#include <algorithm>
#include <cerrno>
#include <limits>

#include "core/messages.h"
#include "core/utf.h"
#include "system/files.h"
#include "system/path.h"
#include "system/win32.h"
#include "read_to_end.h"

namespace sorvel::platform {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kChunk = 1u << 20;

void WriteAll(HANDLE file, std::string_view bytes, const std::string& what) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), kChunk));
    if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr)) ThrowWin32(::GetLastError(), what);
    if (written == 0) ThrowWin32(ERROR_WRITE_FAULT, what);
    bytes.remove_prefix(written);
  }
}

void Seek(HANDLE file, std::uint64_t offset, const std::string& what) {
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(offset);
  if (!::SetFilePointerEx(file, at, nullptr, FILE_BEGIN)) ThrowWin32(::GetLastError(), what);
}

// The file cut or extended to `size` bytes.
void SetSize(HANDLE file, std::uint64_t size, const std::string& what) {
  Seek(file, size, what);
  if (!::SetEndOfFile(file)) ThrowWin32(::GetLastError(), what);
}

// Reads to the end; `what` and `path` name the file in a failure.
std::string ReadAll(HANDLE file, std::size_t size_hint, std::size_t max_bytes, const std::string& what,
                    const std::string& path) {
  return ReadToEnd(size_hint, max_bytes, what, path, [&](char* buffer, std::size_t room) {
    DWORD n = 0;
    if (!::ReadFile(file, buffer, static_cast<DWORD>(std::min<std::size_t>(room, kChunk)), &n, nullptr)) {
      ThrowWin32(::GetLastError(), msg::kCannotReadNamed + what + path);
    }
    return static_cast<std::size_t>(n);
  });
}

std::uint64_t SizeOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
}

// A save killed before its rename leaves its temporary file behind; the next save into the folder
// removes those of processes that have ended, and only those.
void RemoveLeftTemporaryFiles(const std::string& folder, const std::string& base) {
  ForEachFolderEntry(FromUtf8(folder), [&](const WIN32_FIND_DATAW& entry) {
    if (entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) return true;
    const std::string name = ToUtf8(FromWide(entry.cFileName));
    if (IsLeftTempFile(name, base)) static_cast<void>(::DeleteFileW(LongPathOfUtf8(JoinPath(folder, name)).c_str()));
    return true;
  });
}

// A folder that refuses new files while the file in it may be written (a shared install: a folder
// the users may not add to, a settings file they may write) leaves no atomic replacement; the file
// is rewritten where it stands instead. Room for a longer text is taken before a byte changes, so a
// full disk fails first; a failure after that writes the old bytes back.
void WriteInPlace(const std::string& target, std::string_view bytes, DWORD temp_error, const std::string& folder,
                  const std::string& what) {
  const std::string failed = msg::kCannotWriteNamedInPlace + what + target;
  const Handle file(::CreateFileW(LongPathOfUtf8(target).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) ThrowWin32(temp_error, msg::kCannotCreateTempIn + folder);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file.Get(), &info)) ThrowWin32(::GetLastError(), failed);
  const std::string old = ReadAll(file.Get(), static_cast<std::size_t>(SizeOf(info)),
                                  std::numeric_limits<std::size_t>::max(), what, target);
  if (bytes.size() > old.size()) SetSize(file.Get(), bytes.size(), failed);
  try {
    Seek(file.Get(), 0, failed);
    WriteAll(file.Get(), bytes, failed);
    SetSize(file.Get(), bytes.size(), failed);
    if (!::FlushFileBuffers(file.Get())) ThrowWin32(::GetLastError(), failed);
  } catch (...) {
    try {
      Seek(file.Get(), 0, failed);
      WriteAll(file.Get(), old, failed);
      SetSize(file.Get(), old.size(), failed);
      ::FlushFileBuffers(file.Get());
    } catch (...) {
      // The failure that stopped the save is the one reported.
    }
    throw;
  }
}

// Where a link leads, in the form the program writes; the path itself when it cannot be told.
std::string FinalPath(const std::string& path) {
  const Handle file(::CreateFileW(LongPathOfUtf8(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.Valid()) return path;
  std::wstring final(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD length = ::GetFinalPathNameByHandleW(file.Get(), final.data(), static_cast<DWORD>(final.size()),
                                                     FILE_NAME_NORMALIZED);
    if (length == 0) return path;
    if (length < final.size()) {
      final.resize(length);
      return ToUtf8(FromWide(final));
    }
    final.resize(length + 1);
  }
  return path;
}

}  // namespace

FileTooLarge::FileTooLarge(std::uint64_t size, const std::string& what, const std::string& path)
    : std::system_error(EFBIG, std::generic_category(), msg::kNamedTooLarge + what + path + std::to_string(size)),
      size_(size) {}

std::optional<std::string> ReadWholeFile(const std::string& path, const std::string& what, std::size_t max_bytes) {
  const Handle file(::CreateFileW(LongPathOfUtf8(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.Valid()) {
    const DWORD error = ::GetLastError();
    // A path through something that is not a folder names no file either.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_DIRECTORY) return std::nullopt;
    ThrowWin32(error, msg::kCannotOpenNamed + what + path);
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file.Get(), &info)) ThrowWin32(::GetLastError(), msg::kCannotReadNamed + what + path);
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ThrowWin32(kErrorIsFolder, msg::kNamedIsFolder + what + path);
  if (::GetFileType(file.Get()) != FILE_TYPE_DISK) ThrowWin32(ERROR_INVALID_PARAMETER, msg::kNamedNotRegular + what + path);
  const std::uint64_t size = SizeOf(info);
  if (size > max_bytes) throw FileTooLarge(size, what, path);
  return ReadAll(file.Get(), static_cast<std::size_t>(size), max_bytes, what, path);
}

void SaveFileAtomically(const std::string& path, std::string_view bytes, const std::string& what) {
  std::string target = path;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  bool exists = ::GetFileAttributesExW(LongPathOfUtf8(target).c_str(), GetFileExInfoStandard, &data) != 0;
  if (exists && (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    // A link keeps its link: the file it leads to is the one replaced.
    target = FinalPath(path);
    exists = ::GetFileAttributesExW(LongPathOfUtf8(target).c_str(), GetFileExInfoStandard, &data) != 0;
  }
  if (!exists) {
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) ThrowWin32(error, msg::kCannotWriteNamed + what + target);
  }
  DWORD attributes = FILE_ATTRIBUTE_ARCHIVE;
  if (exists) {
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ThrowWin32(kErrorIsFolder, msg::kNamedIsFolder + what + target);
    // A file that may not be written stays as it is: read-only, or held by a program that shares
    // no writing.
    if (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ThrowWin32(ERROR_ACCESS_DENIED, msg::kCannotWriteNamed + what + target);
    const Handle probe(::CreateFileW(LongPathOfUtf8(target).c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!probe.Valid()) ThrowWin32(::GetLastError(), msg::kCannotWriteNamed + what + target);
    attributes = data.dwFileAttributes;
  }

  const std::string folder = ParentFolder(target);
  const std::string base = LastComponent(target);
  RemoveLeftTemporaryFiles(folder, base);
  std::string temp;
  Handle file;
  for (int attempt = 0; attempt < 100 && !file.Valid(); ++attempt) {
    temp = JoinPath(folder, TempFileName(base));
    file.Reset(::CreateFileW(LongPathOfUtf8(temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_HIDDEN, nullptr));
    if (file.Valid()) break;
    const DWORD error = ::GetLastError();
    if (error == ERROR_ACCESS_DENIED && exists) {
      WriteInPlace(target, bytes, error, folder, what);
      return;
    }
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) ThrowWin32(error, msg::kCannotCreateTempIn + folder);
  }
  if (!file.Valid()) ThrowWin32(ERROR_FILE_EXISTS, msg::kCannotCreateTempIn + folder);

  const std::wstring wide_temp = LongPathOfUtf8(temp);
  const std::wstring wide_target = LongPathOfUtf8(target);
  try {
    WriteAll(file.Get(), bytes, msg::kCannotWriteNamed + what + target);
    if (!::FlushFileBuffers(file.Get())) ThrowWin32(::GetLastError(), msg::kCannotWriteNamed + what + target);
    if (!file.Close()) ThrowWin32(::GetLastError(), msg::kCannotWriteNamed + what + target);
    // ReplaceFileW keeps the old file's security and creation time; a rename serves where there is
    // none yet, or where the file system cannot replace (some network shares).
    const bool replaced = exists && ::ReplaceFileW(wide_target.c_str(), wide_temp.c_str(), nullptr,
                                                   REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
    if (!replaced && !::MoveFileExW(wide_temp.c_str(), wide_target.c_str(),
                                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      ThrowWin32(::GetLastError(), msg::kCannotReplaceNamed + what + target);
    }
  } catch (...) {
    file.Reset();
    ::DeleteFileW(wide_temp.c_str());
    throw;
  }
  // The file takes the old one's attributes (a new one is archive only), not the temporary file's
  // hidden mark; failing that leaves it saved all the same.
  constexpr DWORD kSettable = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                              FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_TEMPORARY;
  const DWORD kept = attributes & kSettable;
  ::SetFileAttributesW(wide_target.c_str(), kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL);
}

}  // namespace sorvel::platform
