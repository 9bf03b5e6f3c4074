#include "records/undo.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <memory>
#include <system_error>
#include <unordered_set>

#include "core/utf.h"
#include "copying/content_hash.h"
#include "copying/copy_stamp.h"
#include "system/path.h"
#include "system/posix.h"
#include "system/system_path.h"
#include "run_log_files.h"

namespace sorvel::platform {
namespace {

// FAT keeps modification times to two seconds, and a remount reads them back so.
constexpr std::int64_t kCoarseTimeNs = 2'000'000'000;
constexpr std::size_t kHashBuffer = std::size_t{1} << 20;

enum class Standing { kOurs, kChanged, kGone };

// The run's folders, each opened once and checked against what the run logged of it, and the
// name of every copy inside one of them.
class RunFolders {
 public:
  explicit RunFolders(const LoggedRun& run) {
    Add(run.destination, run.destination_id);
    if (run.source != run.destination) Add(run.source, run.source_id);
  }

  struct Place {
    int dir_fd = -1;   ///< not open when the folder is gone
    std::string name;  ///< one component, in the folder's bytes
    std::string path;  ///< for messages
  };

  /// Where `target` lies, when it names a file directly inside one of the run's folders.
  std::optional<Place> Resolve(const std::u16string& target) const {
    const std::size_t cut = target.rfind(u'/');
    if (cut == std::u16string::npos) return std::nullopt;
    const std::u16string leaf = target.substr(cut + 1);
    if (leaf.empty() || leaf == u"." || leaf == u"..") return std::nullopt;
    for (const auto& [folder, dir] : folders_) {
      // Joined as the run joins it: a folder ending in "/" takes no second one.
      const std::u16string joined = JoinPath(folder, leaf);
      if (joined != target || dir.swapped) continue;
      const std::optional<std::string> name = SystemPath(leaf);
      if (!name) return std::nullopt;
      return Place{dir.fd.Get(), *name, SystemBytes(target)};
    }
    return std::nullopt;
  }

 private:
  void Add(const std::u16string& folder, const std::optional<FolderId>& logged) {
    if (folder.empty() || folder.front() != u'/' || folders_.contains(folder)) return;
    const std::optional<std::string> native = SystemPath(folder);
    Folder dir;
    dir.fd.Reset(native ? ::open(native->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1);
    // Gone with its copies, or something else than a folder of ours stands there now.
    dir.swapped = dir.fd.Get() < 0 && errno != ENOENT;
    // A folder put in the run's folder's place on the same device is another folder.
    const std::optional<FolderId> now = dir.fd.Get() >= 0 ? FolderIdOfDescriptor(dir.fd.Get()) : std::nullopt;
    if (logged && now && logged->device == now->device && logged->inode != now->inode) dir.swapped = true;
    folders_.emplace(folder, std::move(dir));
  }

  struct Folder {
    Fd fd;  ///< not open when the folder is gone
    bool swapped = false;
  };
  std::map<std::u16string, Folder> folders_;
};

bool SameBytes(const RunFolders::Place& place, const CopyStamp& logged) {
  const Fd fd(::openat(place.dir_fd, place.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.Get() < 0) return false;
  const std::unique_ptr<char[]> buffer(new char[kHashBuffer]);
  return HashDescriptor(fd.Get(), buffer.get(), kHashBuffer, place.path) == logged.content;
}

Standing StandingOf(const LoggedFile& file, const RunFolders::Place& place) {
  if (place.dir_fd < 0) return Standing::kGone;
  const std::optional<StampAt> now = StampOfName(place.dir_fd, place.name, place.path);
  if (!now) return Standing::kGone;
  // A copy whose stamp was never logged (an older log) cannot be told from another file.
  if (!now->regular || !file.stamp) return Standing::kChanged;
  const CopyStamp& logged = *file.stamp;
  const CopyStamp& seen = now->stamp;
  if (seen.size != logged.size) return Standing::kChanged;
  if (logged.content) {
    // Inode numbers there are made up at mount time: the bytes tell the copy.
    if (std::llabs(seen.mtime_ns - logged.mtime_ns) > kCoarseTimeNs) return Standing::kChanged;
    return SameBytes(place, logged) ? Standing::kOurs : Standing::kChanged;
  }
  // A freed inode number is handed out again, and an edit in place may keep the size and the
  // modification time: the change time (and the birth time) cannot be set back.
  const bool same = seen.device == logged.device && seen.inode == logged.inode && seen.mtime_ns == logged.mtime_ns &&
                    seen.ctime_ns == logged.ctime_ns &&
                    (!logged.btime_ns || !seen.btime_ns || *seen.btime_ns == *logged.btime_ns);
  return same ? Standing::kOurs : Standing::kChanged;
}

std::u16string Describe(const std::system_error& error) { return FromUtf8(error.what()); }

}  // namespace

UndoPlan PlanUndo(const LoggedRun& run) {
  if (run.in_use) FailOn(EBUSY, msg::kRunLogInUse, run.path);
  UndoPlan plan;
  plan.incomplete = !run.end;
  const RunFolders folders(run);
  for (const LoggedFile& file : run.files) {
    if (!IsCommitted(file.outcome)) continue;
    const std::optional<RunFolders::Place> place = folders.Resolve(file.target);
    if (!place) {
      plan.refused.push_back(file.target);
      continue;
    }
    switch (StandingOf(file, *place)) {
      case Standing::kOurs: plan.remove.push_back(file.target); break;
      case Standing::kChanged: plan.changed.push_back(file.target); break;
      case Standing::kGone: plan.gone.push_back(file.target); break;
    }
  }
  // The run creates only its destination.
  for (const LoggedFolder& folder : run.created_folders) {
    if (folder.path == run.destination) plan.folders.push_back(folder.path);
  }
  return plan;
}

UndoResult Undo(const LoggedRun& run, const UndoPlan& plan) {
  const Fd log = OpenOwnLog(run.path, true);
  if (::flock(log.Get(), LOCK_EX | LOCK_NB) != 0) FailOn(errno == EWOULDBLOCK ? EBUSY : errno, msg::kRunLogInUse, run.path);
  UndoResult result;
  result.kept = plan.changed;
  result.refused = plan.refused;
  const std::unordered_set<std::u16string> to_remove(plan.remove.begin(), plan.remove.end());
  try {
    const RunFolders folders(run);
    for (const LoggedFile& file : run.files) {
      if (!IsCommitted(file.outcome) || !to_remove.contains(file.target)) continue;
      const std::optional<RunFolders::Place> place = folders.Resolve(file.target);
      if (!place) {
        result.refused.push_back(file.target);
        continue;
      }
      const Standing standing = StandingOf(file, *place);
      if (standing == Standing::kChanged) result.kept.push_back(file.target);
      if (standing != Standing::kOurs) continue;
      if (::unlinkat(place->dir_fd, place->name.c_str(), 0) != 0 && errno != ENOENT) {
        FailOn(errno, msg::kCannotRemove, place->path);
      }
      result.removed.push_back(file.target);
    }
    for (const std::u16string& folder : plan.folders) {
      const LoggedFolder* logged = nullptr;
      for (const LoggedFolder& f : run.created_folders) {
        if (f.path == folder) logged = &f;
      }
      const std::optional<std::string> native = SystemPath(folder);
      if (!native || native->size() < 2) continue;
      const std::string trimmed = native->back() == '/' ? native->substr(0, native->size() - 1) : *native;
      const std::size_t cut = trimmed.rfind('/');
      const std::string parent = cut == 0 ? "/" : trimmed.substr(0, cut);
      const std::string leaf = trimmed.substr(cut + 1);
      const Fd parent_fd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      if (parent_fd.Get() < 0) continue;
      const Fd dir(::openat(parent_fd.Get(), leaf.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (dir.Get() < 0) continue;
      const std::optional<FolderId> now = FolderIdOfDescriptor(dir.Get());
      // A folder put in its place since is not the run's.
      if (logged && logged->id && now && *now != *logged->id) {
        result.folders_kept.push_back(folder);
        continue;
      }
      if (::unlinkat(parent_fd.Get(), leaf.c_str(), AT_REMOVEDIR) == 0) {
        result.folders_removed.push_back(folder);
      } else if (errno != ENOENT) {
        result.folders_kept.push_back(folder);
      }
    }
  } catch (const std::system_error& error) {
    result.failure = Describe(error);
  }
  try {
    MarkUndone(log.Get(), run.path, UndoMark{result.removed.size(), result.kept.size()});
  } catch (const std::system_error& error) {
    result.mark_failure = Describe(error);
  }
  return result;
}

}  // namespace sorvel::platform
