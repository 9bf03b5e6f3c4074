/*
 * Answers questions about single paths and single folders through Win32 attribute calls. Lookups
 * by path ask for the attributes of the entry itself, and ReadFileFacts goes on to open a link's
 * target. Folder passes go through ForEachFolderEntry, whose callback returns true to go on and
 * false to stop. Depending on the function, a failure is thrown through ThrowWin32 or folded into
 * an empty or false answer, so callers must know which kind they call.
 */
#include "listing/file_lookup.h"

#include "core/messages.h"
#include "core/utf.h"
#include "system/files.h"
#include "system/path.h"
#include "system/system_path.h"
#include "system/win32.h"

namespace sorvel::platform {
namespace {

// Lets the open in ReadTarget succeed beside programs that hold the file open for writing or
// deletion.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The errors PathExists takes as "nothing stands there". Any other, such as access denied, leaves
// the question open and is thrown.
bool IsMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME ||
         error == ERROR_BAD_NETPATH || error == ERROR_BAD_NET_NAME || error == ERROR_INVALID_DRIVE ||
         error == ERROR_NOT_READY || error == ERROR_DIRECTORY;
}

// What a link leads to: its target's attributes and size, or false when it leads nowhere.
bool ReadTarget(const std::wstring& path, BY_HANDLE_FILE_INFORMATION& info) {
  // Without FILE_FLAG_OPEN_REPARSE_POINT the open follows the link, and a folder can be opened
  // only with FILE_FLAG_BACKUP_SEMANTICS. Asking for attributes alone needs no right to read the
  // contents.
  const Handle target(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return target.Valid() && ::GetFileInformationByHandle(target.Get(), &info);
}

}  // namespace

FileFacts ReadFileFacts(const std::u16string& path) {
  const std::wstring wide = LongPath(path);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) {
    ThrowWin32(::GetLastError(), msg::kCannotLookUp + ToUtf8(path));
  }
  DWORD attributes = data.dwFileAttributes;
  // The high half is widened before the shift, which a 32-bit value would not survive: high 1 and
  // low 5 give 4294967301.
  std::uint64_t size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
  BY_HANDLE_FILE_INFORMATION target{};
  // A link is described by what it leads to, a dangling one by itself.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) && ReadTarget(wide, target)) {
    // The target's attributes replace the link's own entirely, so a hidden link to a visible file
    // is reported as not hidden.
    attributes = target.dwFileAttributes;
    size = (std::uint64_t{target.nFileSizeHigh} << 32) | target.nFileSizeLow;
  }
  FileFacts facts;
  facts.attr.directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  facts.size = facts.attr.directory ? 0 : size;
  facts.attr.read_only = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  facts.attr.hidden = (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
  facts.attr.system = (attributes & FILE_ATTRIBUTE_SYSTEM) != 0;
  facts.attr.archive = (attributes & FILE_ATTRIBUTE_ARCHIVE) != 0;
  return facts;
}

bool IsPlainFile(const std::u16string& path) {
  // A path that SystemPath cannot express gives no bytes, and the answer is then false.
  const std::optional<std::string> bytes = SystemPath(path);
  return bytes && IsNormalFileAt(*bytes);
}

std::u16string FoundFileName(const std::u16string& path) {
  // The system reads the path up to its first U+0000, so "a.jpg" followed by one and more text
  // would otherwise be answered for "a.jpg".
  if (path.empty() || path.find(u'\0') != std::u16string::npos) return {};
  const DWORD attributes = ::GetFileAttributesW(LongPath(path).c_str());
  // Unlike PathExists, any failed lookup gives the empty name here, whatever the error.
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return {};
  return LastComponent(path);
}

bool PathExists(const std::u16string& path) {
  // No file name holds U+0000, so such a path names nothing.
  if (path.empty() || path.find(u'\0') != std::u16string::npos) return false;
  if (::GetFileAttributesW(LongPath(path).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  // Read at once, before another system call can replace it.
  const DWORD error = ::GetLastError();
  if (IsMissing(error)) return false;
  ThrowWin32(error, msg::kCannotLookUp + ToUtf8(path));
}

void ListFolderNames(const std::u16string& folder, EntryKind kind, const ListedNameFn& each,
                     const std::function<void()>& pause, std::size_t pause_every) {
  if (folder.find(u'\0') != std::u16string::npos) ThrowWin32(ERROR_INVALID_NAME, msg::kCannotOpenFolder + ToUtf8(folder));
  std::size_t read = 0;
  const bool folders = kind == EntryKind::kFolders;
  const bool listed = ForEachFolderEntry(folder, [&](const WIN32_FIND_DATAW& entry) {
    // The count takes in entries of both kinds, since skipped ones cost time too. With
    // `pause_every` 100, the pause runs at entries 100, 200 and so on, before that entry is handed
    // on. A zero never reaches the division.
    if (pause && pause_every > 0 && ++read % pause_every == 0) pause();
    // The attributes come with the entry: a link to a folder is a folder, as Explorer shows it.
    if (((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) == folders) {
      each(std::u16string_view(reinterpret_cast<const char16_t*>(entry.cFileName)));
    }
    return true;
  });
  if (!listed) ThrowWin32(::GetLastError(), msg::kCannotOpenFolder + ToUtf8(folder));
}

std::vector<std::u16string> ListFolder(const std::u16string& folder, EntryKind kind,
                                       const std::function<void()>& pause, std::size_t pause_every) {
  std::vector<std::u16string> names;
  // The view ends with the call, so each name is copied into the list.
  ListFolderNames(folder, kind, [&](std::u16string_view name) { names.emplace_back(name); }, pause, pause_every);
  return names;
}

bool HoldsPlainFile(const std::u16string& folder) {
  if (folder.find(u'\0') != std::u16string::npos) return false;
  bool found = false;
  // The pass's own result is not looked at: a folder that cannot be read leaves `found` false.
  ForEachFolderEntry(folder, [&](const WIN32_FIND_DATAW& entry) {
    const DWORD attributes = entry.dwFileAttributes;
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN)) return true;
    // An entry that is no link is settled by the attributes it came with, and the first such file
    // ends the pass. Only links cost a further lookup by path, through IsPlainFile.
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      found = true;
      return false;
    }
    const std::u16string path = JoinPath(folder, std::u16string(reinterpret_cast<const char16_t*>(entry.cFileName)));
    found = IsPlainFile(path);
    return !found;
  });
  return found;
}

void CheckIsFolder(const std::u16string& path) {
  if (path.find(u'\0') != std::u16string::npos) ThrowWin32(ERROR_INVALID_NAME, msg::kCannotLookUp + ToUtf8(path));
  const DWORD attributes = ::GetFileAttributesW(LongPath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) ThrowWin32(::GetLastError(), msg::kCannotLookUp + ToUtf8(path));
  // The lookup itself succeeded here, so there is no last error to report and the code is given
  // outright.
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) ThrowWin32(ERROR_DIRECTORY, msg::kCannotOpenFolder + ToUtf8(path));
}

}  // namespace sorvel::platform
