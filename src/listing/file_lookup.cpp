/*
 * Looks up files and lists folders through POSIX calls, turning the program's UTF-16 paths into
 * system bytes first. Links are followed, and a link whose target is missing still counts as an
 * existing file in ReadFileFacts, FoundFileName and the listings, though not in PathExists. Some
 * functions throw on failure while others answer with false or an empty name, so the choice
 * between them decides whether the user hears of an error.
 */
#include "listing/file_lookup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>

#include "core/failure.h"
#include "core/utf.h"
#include "system/path.h"
#include "system/posix.h"
#include "system/system_path.h"

namespace sorvel::platform {
namespace {

bool IsSpecial(mode_t mode) {
  return S_ISCHR(mode) || S_ISBLK(mode) || S_ISFIFO(mode) || S_ISSOCK(mode);
}

// Whether an entry is a folder, following links; d_type spares a stat for most entries.
bool EntryIsFolder(int dir_fd, const dirent& e) {
  if (e.d_type == DT_DIR) return true;
  // Only links and entries of unknown type need the stat below; any other type is settled already.
  if (e.d_type != DT_LNK && e.d_type != DT_UNKNOWN) return false;
  struct stat st {};
  // A link that leads nowhere is not a folder, so listings put it among the files.
  if (fstatat(dir_fd, e.d_name, &st, 0) != 0) return false;
  return S_ISDIR(st.st_mode);
}


}  // namespace

FileFacts ReadFileFacts(const std::u16string& path) {
  const std::string bytes = SystemPathOrThrow(path);
  struct stat st {};
  if (stat(bytes.c_str(), &st) != 0) {
    const int err = errno;
    // ENOENT can mean a dangling link; lstat then describes the link itself. The first error is
    // kept in err because lstat may overwrite errno.
    if (err != ENOENT || lstat(bytes.c_str(), &st) != 0) ThrowErrno(err, msg::kCannotLookUp + bytes);
  }
  FileFacts facts;
  facts.size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
  // access asks the system about this process's real user, so a read-only mount counts too, which
  // the mode bits alone would miss.
  facts.attr.read_only = access(bytes.c_str(), W_OK) != 0;
  facts.attr.hidden = IsHiddenName(LastComponent(bytes));
  facts.attr.system = IsSpecial(st.st_mode);
  facts.attr.directory = S_ISDIR(st.st_mode);
  return facts;
}

bool IsPlainFile(const std::u16string& path) {
  const std::optional<std::string> bytes = SystemPath(path);
  return bytes && IsNormalFileAt(*bytes);
}

std::u16string FoundFileName(const std::u16string& path) {
  const std::optional<std::string> bytes = SystemPath(path);
  if (!bytes) return {};
  struct stat st {};
  // The second call finds a link whose target cannot be reached, so its name is still returned.
  if (stat(bytes->c_str(), &st) != 0 && lstat(bytes->c_str(), &st) != 0) return {};
  if (S_ISDIR(st.st_mode)) return {};
  return LastComponent(path);
}

bool PathExists(const std::u16string& path) {
  const std::optional<std::string> bytes = SystemPath(path);
  // No file name holds U+0000, so such a path names nothing.
  if (path.empty() || !bytes) return false;
  struct stat st {};
  if (stat(bytes->c_str(), &st) == 0) return true;
  const int err = errno;
  // Only these two errors prove absence. Others, such as a denied permission, leave the question
  // open and are thrown.
  if (err == ENOENT || err == ENOTDIR) return false;
  ThrowErrno(err, msg::kCannotLookUp + *bytes);
}

// Calls each once per matching entry, in the order the system returns them, unsorted. The view
// passed may point into a buffer reused for the next entry, so the callback must copy what it
// keeps.
void ListFolderNames(const std::u16string& folder, EntryKind kind, const ListedNameFn& each,
                     const std::function<void()>& pause, std::size_t pause_every) {
  const std::string bytes = SystemPathOrThrow(folder);
  const DirStream dir(opendir(bytes.c_str()));
  if (!dir) ThrowErrno(errno, msg::kCannotOpenFolder + bytes);
  const int fd = dirfd(dir.get());
  std::u16string wide;  // reused: most names need no allocation of their own
  std::size_t read = 0;
  for (;;) {
    // Counts entries read, not names passed on, so a folder full of skipped entries still pauses
    // regularly.
    if (pause && pause_every > 0 && ++read % pause_every == 0) pause();
    // readdir returns null both at the end and on failure; only errno tells them apart. It is
    // cleared before each read because pause, each or a stat may have left a value behind.
    errno = 0;
    const dirent* e = readdir(dir.get());
    if (e == nullptr) break;
    const std::string_view name(e->d_name);
    if (name == "." || name == "..") continue;
    // An entry is either a folder or a file here: with kFiles, sockets and devices are listed as
    // well.
    if (EntryIsFolder(fd, *e) != (kind == EntryKind::kFolders)) continue;
    if (std::all_of(name.begin(), name.end(), [](char c) { return (c & 0x80) == 0; })) {
      wide.assign(name.begin(), name.end());  // most names are ASCII: no decoding
      each(wide);
    } else {
      each(TextOfSystemBytes(name));
    }
  }
  if (errno != 0) ThrowErrno(errno, msg::kCannotReadFolder + bytes);
}

std::vector<std::u16string> ListFolder(const std::u16string& folder, EntryKind kind,
                                       const std::function<void()>& pause,
                                       std::size_t pause_every) {
  std::vector<std::u16string> names;
  ListFolderNames(folder, kind, [&](std::u16string_view name) { names.emplace_back(name); },
                  pause, pause_every);
  return names;
}

// Stops at the first match, so a large folder is rarely read through. Anything that cannot be
// opened or read counts as holding none.
bool HoldsPlainFile(const std::u16string& folder) {
  const std::optional<std::string> bytes = SystemPath(folder);
  if (!bytes) return false;
  const DirStream dir(opendir(bytes->c_str()));
  if (!dir) return false;
  const int fd = dirfd(dir.get());
  while (const dirent* e = readdir(dir.get())) {
    if (IsHiddenName(e->d_name)) continue;
    if (e->d_type == DT_REG) return true;  // the folder's own type spares a stat
    // Folders, devices and the like are passed over without a stat; a link counts if its target is
    // a normal file.
    if (e->d_type != DT_LNK && e->d_type != DT_UNKNOWN) continue;
    struct stat st {};
    if (fstatat(fd, e->d_name, &st, 0) == 0 && IsNormalFile(e->d_name, st)) return true;
  }
  return false;
}

void CheckIsFolder(const std::u16string& path) {
  const std::string bytes = SystemPathOrThrow(path);
  struct stat st {};
  if (stat(bytes.c_str(), &st) != 0) ThrowErrno(errno, msg::kCannotLookUp + bytes);
  // stat succeeded, so errno holds nothing useful here and ENOTDIR is given explicitly.
  if (!S_ISDIR(st.st_mode)) ThrowErrno(ENOTDIR, msg::kCannotOpenFolder + bytes);
}

}  // namespace sorvel::platform
