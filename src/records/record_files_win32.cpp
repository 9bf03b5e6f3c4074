/*
 * Implements the record files on Windows, where owner and access list take the place of POSIX mode
 * bits. Win32RecordFiles finds, makes and checks the log folder and opens logs and run folders,
 * passing each open handle to a Win32LogFile or Win32RunFolder that then owns it. CheckOwn is the
 * common test of ownership for logs and their folders, and runs on open handles rather than paths.
 * Files in a run folder are reached by path, so removals first open the item and then confirm that
 * the path still leads to the folder held open.
 */
#include "system/win32.h"

#include <aclapi.h>
#include <shlobj.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "copying/content_hash_win32.h"
#include "copying/copy_stamp_win32.h"
#include "core/messages.h"
#include "core/utf.h"
#include "records/record_files.h"

namespace sorvel::platform {
namespace {

// 1 << 20 is 1,048,576 bytes, the size of the buffer that HashOf allocates for each file.
constexpr std::size_t kHashBuffer = std::size_t{1} << 20;
// Handles opened with this mode do not keep other programs from reading, writing, renaming or
// deleting the item.
constexpr DWORD kAnyShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The rights that let a holder put files into a folder, change a file, or take either away.
constexpr DWORD kWriteRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_DELETE_CHILD | DELETE |
                               WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;
// The log's lock is one byte far beyond any log's end, so that it never stands in a read's way.
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;

std::wstring Native(const std::string& path) { return LongPath(FromUtf8(path)); }

bool Missing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// Deleter for memory that the security functions allocate, which must go back through LocalFree.
// The leading :: is needed, as the struct's own name hides the function inside it.
struct LocalFree {
  void operator()(void* memory) const { ::LocalFree(memory); }
};

// The user this process runs as.
std::vector<unsigned char> ThisUser() {
  HANDLE token = nullptr;
  std::vector<unsigned char> user;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return user;
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  // The first call fails by design and only reports the size needed; the second fills the buffer.
  // The result holds a TOKEN_USER followed by the SID it points to, so a copied-out pointer is
  // good only while this vector lives. An empty vector means that the user could not be read.
  user.resize(size);
  if (size == 0 || !::GetTokenInformation(token, TokenUser, user.data(), size, &size)) user.clear();
  ::CloseHandle(token);
  return user;
}

// The user's local application-data folder: %LOCALAPPDATA% where it names a whole path, as
// $XDG_STATE_HOME does on POSIX, else the system's known folder; empty when neither is there.
std::wstring LocalAppData() {
  const DWORD size = ::GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
  std::wstring folder(size, L'\0');
  const DWORD got = size == 0 ? 0 : ::GetEnvironmentVariableW(L"LOCALAPPDATA", folder.data(), size);
  // The size asked for counts the ending null, the length got does not: "C:\L" gives size 5 and
  // got 4, so the text is cut to 4. If the variable is unset, or grew between the calls so that
  // got is not below size, the text becomes empty and the known folder is used.
  folder.resize(got < size ? got : 0);
  if (!folder.empty() && std::filesystem::path(folder).is_absolute()) return folder;
  folder.clear();
  wchar_t* known = nullptr;
  // KF_FLAG_DONT_VERIFY gives the path even where the folder does not exist yet; MakeOwnFolder
  // makes the missing levels.
  if (::SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DONT_VERIFY, nullptr, &known) == S_OK && known) {
    folder = known;
  }
  ::CoTaskMemFree(known);
  return folder;
}

bool IsWellKnown(PSID sid, WELL_KNOWN_SID_TYPE type) { return ::IsWellKnownSid(sid, type) != 0; }

// Whoever may change what this user's own files are: the user, the system and the administrators.
bool IsTrusted(PSID sid, PSID user) {
  // user is null when the process token could not be read; then only the well-known SIDs are
  // accepted. EqualSid must not be given a null SID, hence the test before it.
  return (user && ::EqualSid(sid, user)) || IsWellKnown(sid, WinLocalSystemSid) ||
         IsWellKnown(sid, WinBuiltinAdministratorsSid) || IsWellKnown(sid, WinCreatorOwnerSid) ||
         IsWellKnown(sid, WinCreatorOwnerRightsSid);
}

// A folder or file of this user's that nobody else may write: owned by the user (or, for
// what an elevated program made, by the administrators), and no entry of its access list
// lets anyone else write. Gives the failure's code, or ERROR_SUCCESS.
DWORD CheckOwn(HANDLE file) {
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD got = ::GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                      &owner, nullptr, &dacl, nullptr, &descriptor);
  if (got != ERROR_SUCCESS) return got;
  // owner and dacl point into the descriptor, so it must be held until the last use of either.
  const std::unique_ptr<void, LocalFree> held(descriptor);
  // Kept in a variable of its own because user points into its bytes.
  const std::vector<unsigned char> token_user = ThisUser();
  PSID user = token_user.empty() ? nullptr : reinterpret_cast<const TOKEN_USER*>(token_user.data())->User.Sid;
  const bool own = owner && ((user && ::EqualSid(owner, user)) || IsWellKnown(owner, WinBuiltinAdministratorsSid));
  if (!own) return ERROR_ACCESS_DENIED;
  if (!dacl) return ERROR_ACCESS_DENIED;  // no list at all lets everyone in
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* entry = nullptr;
    if (!::GetAce(dacl, i, &entry)) return ::GetLastError();
    const auto* header = static_cast<const ACE_HEADER*>(entry);
    // An inherit-only entry applies to what is made inside the folder, not to the folder itself,
    // so it gives nobody rights here.
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE) != 0) continue;
    const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
    // The SID is stored in place at the end of the entry and has a variable length; SidStart is
    // merely its first DWORD, so its address is the SID's.
    PSID sid = const_cast<DWORD*>(&allowed->SidStart);
    // One write right is enough to refuse. An entry that gives all users FILE_GENERIC_READ passes,
    // since it shares no bit with kWriteRights; the same entry with FILE_APPEND_DATA added does
    // not.
    if ((allowed->Mask & kWriteRights) != 0 && !IsTrusted(sid, user) && !::EqualSid(sid, owner)) {
      return ERROR_ACCESS_DENIED;
    }
  }
  return ERROR_SUCCESS;
}

// Backup semantics are required to open a folder at all, and the reparse flag opens a link or
// junction itself instead of its target. READ_CONTROL is there for CheckOwn, which reads the owner
// and access list through this handle.
Handle OpenAttributes(const std::wstring& path) {
  return Handle(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES | READ_CONTROL, kAnyShare, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

DWORD AttributesOf(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  // INVALID_FILE_ATTRIBUTES has all bits set, so a failed read looks like a folder and a link at
  // once. RemoveEmptyFolder and CheckFolder turn it down by the link bit; OpenOwn tests for the
  // value itself.
  return ::GetFileInformationByHandle(file, &info) ? info.dwFileAttributes : INVALID_FILE_ATTRIBUTES;
}

// The folder of `path` ("C:\a\b" gives "C:\a"; a root gives itself).
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  if (slash == std::string::npos) return path;
  const std::string folder = path.substr(0, slash);
  // Without its backslash "C:" would mean the current folder of that drive. "C:\a" is cut to "C:"
  // and becomes "C:\", and "C:\" gives itself again, which is how callers know that they have
  // reached the top.
  return folder.ends_with(':') ? folder + "\\" : folder;
}

// Removes the open file or empty folder: the read-only attribute, which forbids it, taken away first.
bool RemoveOpen(HANDLE file, DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    FILE_BASIC_INFO basic{};
    // FILE_ATTRIBUTE_NORMAL keeps the value from becoming zero, which the system takes as leaving
    // the attributes unchanged. The times, left at zero, are unchanged for that same reason.
    basic.FileAttributes = (attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)) | FILE_ATTRIBUTE_NORMAL;
    ::SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic);
  }
  FILE_DISPOSITION_INFO disposition{};
  // This marks the item for deletion; it goes when its handles are closed, the caller's included.
  // For a folder with entries the call fails with ERROR_DIR_NOT_EMPTY, which RemoveEmptyFolder
  // reads from the last error.
  disposition.DeleteFile = TRUE;
  return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

class Win32LogFile : public LogFile {
 public:
  Win32LogFile(Handle file, std::string path) : file_(std::move(file)), path_(std::move(path)) {}

  std::uint64_t Size() override {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file_.Get(), &size)) FailOnLastError(msg::kCannotRead, path_);
    return static_cast<std::uint64_t>(size.QuadPart);
  }

  // Gives fewer bytes than asked when the log ends first, as the POSIX reader does.
  std::string ReadAt(std::uint64_t offset, std::size_t size) override {
    std::string bytes(size, '\0');
    std::size_t done = 0;
    while (done < size) {
      OVERLAPPED at{};
      // The 64-bit position is split into two halves: 4,294,967,301 is 2^32 + 5, so Offset is 5
      // and OffsetHigh is 1. Each read names its position this way and does not rely on the
      // handle's own.
      at.Offset = static_cast<DWORD>(offset + done);
      at.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
      DWORD got = 0;
      // ReadFile counts in a DWORD, so a larger request is cut into pieces of at most 1 GiB and
      // the loop fetches the rest.
      const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
      if (!::ReadFile(file_.Get(), bytes.data() + done, want, &got, &at)) {
        // Reading at or past the end with a given position is reported as this error rather than
        // as zero bytes; both end the loop.
        if (::GetLastError() == ERROR_HANDLE_EOF) break;
        FailOnLastError(msg::kCannotRead, path_);
      }
      if (got == 0) break;
      done += got;
    }
    bytes.resize(done);
    return bytes;
  }

  void Append(const std::string& bytes) override {
    // Opened for appending only: every write lands at the end, whoever else appends.
    DWORD put = 0;
    if (!::WriteFile(file_.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) ||
        put != bytes.size()) {
      FailOnLastError(msg::kCannotWrite, path_);
    }
  }

  bool InUse() override {
    OVERLAPPED at{};
    at.OffsetHigh = kLockOffsetHigh;
    // Without the exclusive flag this asks for a shared lock, which is refused while another
    // handle holds the one of TryLock. A lock obtained was only a question and is given back at
    // once. TryLock must use the same byte, or the two would not see each other.
    if (::LockFileEx(file_.Get(), LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
      ::UnlockFileEx(file_.Get(), 0, 1, 0, &at);
      return false;
    }
    return ::GetLastError() == ERROR_LOCK_VIOLATION;
  }

  bool TryLock() override {
    OVERLAPPED at{};
    at.OffsetHigh = kLockOffsetHigh;
    // The lock stays with this handle until it is closed, so the log remains in use for as long as
    // this object lives. False means that another handle has the byte locked.
    if (::LockFileEx(file_.Get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) return true;
    if (::GetLastError() == ERROR_LOCK_VIOLATION) return false;
    FailOnLastError(msg::kCannotWrite, path_);
  }

 private:
  Handle file_;
  std::string path_;
};

// The folder is held open without leave to delete it, so that it can be neither removed nor
// renamed while undo works in it; each removal still checks that its path leads to it.
class Win32RunFolder : public RunFolder {
 public:
  Win32RunFolder(Handle folder, std::u16string path) : folder_(std::move(folder)), path_(std::move(path)) {}

  std::optional<FolderId> Id() override { return IdOfHandle(folder_.Get()); }

  std::optional<StampAt> StampOf(const std::u16string& name) override { return StampOfPath(PathOf(name)); }

  ContentHash HashOf(const std::u16string& name) override {
    const std::u16string path = PathOf(name);
    // Leaving out FILE_SHARE_WRITE keeps writers out while the file is hashed, and makes the open
    // fail if someone already has it open for writing. A link is opened as itself, not followed.
    const Handle file(::CreateFileW(LongPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN,
                                    nullptr));
    if (!file.Valid()) FailOnLastError(msg::kCannotOpen, ToUtf8(path));
    AlignedBuffer buffer(kHashBuffer);
    return HashHandle(file.Get(), buffer.Get(), buffer.Size(), ToUtf8(path));
  }

  void RemoveFile(const std::u16string& name) override {
    const std::u16string path = PathOf(name);
    // Opened without backup semantics, so a folder that now has this name cannot be opened and
    // removed as a file. The right to write attributes is there for RemoveOpen, which may have to
    // clear the read-only one.
    const Handle file(::CreateFileW(LongPath(path).c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                    kAnyShare, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.Valid()) {
      const DWORD error = ::GetLastError();
      // A file already gone is what the caller wanted, as on POSIX.
      if (Missing(error)) return;
      FailOnWin32(error, msg::kCannotRemove, ToUtf8(path));
    }
    // The order matters: the file is opened first, then the folder's path is confirmed. From here
    // on the removal works on the handle, so a later change of the path cannot turn it to another
    // file.
    if (!StillHere()) FailOnWin32(ERROR_PATH_NOT_FOUND, msg::kCannotRemove, ToUtf8(path));
    if (!RemoveOpen(file.Get(), AttributesOf(file.Get()))) FailOnLastError(msg::kCannotRemove, ToUtf8(path));
  }

  FolderRemoval RemoveEmptyFolder(const std::u16string& name, const std::optional<FolderId>& expected) override {
    const Handle folder(::CreateFileW(LongPath(PathOf(name)).c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                      kAnyShare, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    // An open that fails for a reason other than absence, such as denied access, is reported as
    // not the same folder, and nothing is removed.
    if (!folder.Valid()) return Missing(::GetLastError()) ? FolderRemoval::kGone : FolderRemoval::kNotTheSame;
    const DWORD attributes = AttributesOf(folder.Get());
    // A file or a junction under the folder's name is not what the run created, so it is left
    // alone.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      return FolderRemoval::kNotTheSame;
    }
    const std::optional<FolderId> now = IdOfHandle(folder.Get());
    // The identities are compared only when both are known; the check that the parent's path still
    // leads to the held folder is made in either case.
    if ((expected && now && *now != *expected) || !StillHere()) return FolderRemoval::kNotTheSame;
    if (RemoveOpen(folder.Get(), attributes)) return FolderRemoval::kRemoved;
    return ::GetLastError() == ERROR_DIR_NOT_EMPTY ? FolderRemoval::kNotEmpty : FolderRemoval::kNotTheSame;
  }

 private:
  std::u16string PathOf(const std::u16string& name) const {
    // A root such as "C:\" already ends with a separator, so none is added: "C:\" and "a" give
    // "C:\a", while "C:\b" and "a" give "C:\b\a".
    return path_.ends_with(u'\\') || path_.ends_with(u'/') ? path_ + name : path_ + u"\\" + name;
  }

  // True while the folder's path still leads to the folder held open.
  bool StillHere() {
    // Opened without following a link in the last place, so a junction put where the folder was
    // shows its own identity, not that of its target.
    const Handle now = OpenAttributes(LongPath(path_));
    return now.Valid() && IdOfHandle(now.Get()) == IdOfHandle(folder_.Get());
  }

  Handle folder_;
  std::u16string path_;
};

class Win32RecordFiles : public RecordFiles {
 public:
  std::string LogFolder() override {
    const std::wstring local = LocalAppData();
    // An empty result means that no local folder was found; appending the rest to it would give a
    // path at the root of the current drive.
    return local.empty() ? std::string() : ToUtf8(FromWide(local)) + "\\Sorvel\\logs";
  }

  std::string LogFolderSources() const override { return "%LOCALAPPDATA%"; }

  bool Exists(const std::string& path) override {
    return ::GetFileAttributesW(Native(path).c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  void MakeOwnFolder(const std::string& folder) override {
    std::vector<std::string> missing;
    // Walks up from the folder to the first level that exists and collects the missing ones,
    // deepest first. If only "C:\L" exists, "C:\L\Sorvel\logs" gives logs and then Sorvel.
    for (std::string at = folder; !Exists(at); at = FolderOf(at)) {
      // A root is its own parent, so without this the walk would not end on a drive that is not
      // there.
      if (FolderOf(at) == at) break;
      missing.push_back(at);
    }
    // Made in reverse, since a folder can be created only inside one that exists. One that
    // appeared in the meantime is accepted here, and CheckOwnFolder then judges the last level and
    // its parent.
    for (auto level = missing.rbegin(); level != missing.rend(); ++level) {
      if (!::CreateDirectoryW(Native(*level).c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
        FailOnLastError(msg::kCannotCreateFolder, *level);
      }
    }
    CheckOwnFolder(folder);
  }

  void CheckOwnFolder(const std::string& folder) override {
    CheckFolder(folder);
    // Whoever may write the folder holding it may swap the folder itself.
    const std::string parent = FolderOf(folder);
    // The parent must pass the same test as the folder itself. A root is its own parent and need
    // not be checked twice.
    if (parent != folder) CheckFolder(parent);
  }

  std::vector<std::string> NamesIn(const std::string& folder) override {
    std::vector<std::string> names;
    WIN32_FIND_DATAW entry{};
    const HANDLE find = ::FindFirstFileExW((Native(folder) + L"\\*").c_str(), FindExInfoBasic, &entry,
                                           FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    // A folder that cannot be listed gives no names instead of an error, as on POSIX.
    if (find == INVALID_HANDLE_VALUE) return names;
    // The first call has already filled in an entry, so the name is taken before the next is asked
    // for. "." and ".." come along with the others, and callers must expect them.
    do {
      names.push_back(ToUtf8(FromWide(entry.cFileName)));
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
    return names;
  }

  void Remove(const std::string& path) override { ::DeleteFileW(Native(path).c_str()); }

  std::unique_ptr<LogFile> CreateNew(const std::string& path) override {
    // CREATE_NEW fails if the name exists, so testing and creating are one step. Since
    // FILE_SHARE_DELETE is left out, the log cannot be removed or renamed while this handle is
    // open, though others may read it and append to it.
    Handle file(::CreateFileW(Native(path).c_str(), kLogAccess, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) {
      const DWORD error = ::GetLastError();
      // Null tells the caller that the name is taken, apart from real failures, which are thrown.
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return nullptr;
      FailOnWin32(error, msg::kCannotCreate, path);
    }
    return std::make_unique<Win32LogFile>(std::move(file), path);
  }

  std::unique_ptr<LogFile> OpenOwn(const std::string& path, bool for_append) override {
    // READ_CONTROL is needed in both cases, because CheckOwn reads the owner and access list
    // through this very handle.
    const DWORD access = for_append ? kLogAccess : GENERIC_READ | READ_CONTROL;
    Handle file(::CreateFileW(Native(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.Valid()) FailOnLastError(msg::kCannotOpen, path);
    const DWORD attributes = AttributesOf(file.Get());
    if (attributes == INVALID_FILE_ATTRIBUTES) FailOnLastError(msg::kCannotRead, path);
    const DWORD not_regular = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
    // Attributes, type and ownership are all read from the open handle, so the file that passes is
    // the file that is used. The type test leaves out pipes and consoles, which a path can also
    // name.
    if ((attributes & not_regular) != 0 || ::GetFileType(file.Get()) != FILE_TYPE_DISK ||
        CheckOwn(file.Get()) != ERROR_SUCCESS) {
      FailOnWin32(ERROR_ACCESS_DENIED, msg::kRunLogNotOwn, path);
    }
    return std::make_unique<Win32LogFile>(std::move(file), path);
  }

  std::u16string WorkingFolder() override {
    const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
    std::wstring folder(size, L'\0');
    // The first call counts the ending null and the second does not, so for "C:\a" the buffer of 5
    // is cut to 4 characters.
    folder.resize(::GetCurrentDirectoryW(size, folder.data()));
    return FromWide(folder);
  }

  bool IsAbsolute(const std::u16string& path) override {
    const auto separator = [](char16_t c) { return c == u'\\' || c == u'/'; };
    // "C:\a" is absolute. "C:a" is not, as it depends on the drive's current folder, and neither
    // is "\a", which depends on the current drive; "\\server\share" is accepted by the next line.
    if (path.size() >= 3 && path[1] == u':' && separator(path[2])) return true;
    return path.size() >= 2 && separator(path[0]) && separator(path[1]);
  }

  std::optional<FolderId> FolderIdOf(const std::u16string& path) override {
    if (path.empty()) return std::nullopt;
    // The reparse flag is left out on purpose of following links: a path through a junction gives
    // the identity of the folder it leads to, as on POSIX.
    const Handle folder(::CreateFileW(LongPath(path).c_str(), FILE_READ_ATTRIBUTES, kAnyShare, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!folder.Valid() || (AttributesOf(folder.Get()) & FILE_ATTRIBUTE_DIRECTORY) == 0) return std::nullopt;
    return IdOfHandle(folder.Get());
  }

  std::unique_ptr<RunFolder> OpenFolder(const std::u16string& path, bool& missing) override {
    missing = false;
    if (path.empty()) return nullptr;
    // Others may read and write in it, but not remove or rename it while it is held.
    Handle folder(::CreateFileW(LongPath(path).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                nullptr));
    if (!folder.Valid()) {
      // Set only when the path leads to nothing; a null result with missing false means that
      // something is there but cannot be used, such as a file or a folder without access.
      missing = Missing(::GetLastError());
      return nullptr;
    }
    if ((AttributesOf(folder.Get()) & FILE_ATTRIBUTE_DIRECTORY) == 0) return nullptr;
    return std::make_unique<Win32RunFolder>(std::move(folder), path);
  }

 private:
  // Reads, appends, and the attributes and owner that the checks read; never a write in place.
  static constexpr DWORD kLogAccess = GENERIC_READ | FILE_APPEND_DATA | READ_CONTROL | SYNCHRONIZE;

  static void CheckFolder(const std::string& folder) {
    // The handle is to the item itself, not to a link's target, which is what lets the reparse
    // test below see a junction. Existence, kind and ownership are tested in that order, so the
    // error names the first thing that is wrong.
    const Handle handle = OpenAttributes(Native(folder));
    if (!handle.Valid()) FailOnLastError(msg::kCannotOpen, folder);
    const DWORD attributes = AttributesOf(handle.Get());
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) FailOnWin32(ERROR_DIRECTORY, msg::kNotAFolder, folder);
    // A junction or link could lead the logs into anyone's folder.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || CheckOwn(handle.Get()) != ERROR_SUCCESS) {
      FailOnWin32(ERROR_ACCESS_DENIED, msg::kRunLogFolderShared, folder);
    }
  }
};

}  // namespace

// The object is built on the first call, which the language makes sound even when several threads
// call at once. Callers get a reference to it and do not own it.
RecordFiles& SystemRecordFiles() {
  // Holds no state: one serves every caller.
  static Win32RecordFiles files;
  return files;
}

}  // namespace sorvel::platform
