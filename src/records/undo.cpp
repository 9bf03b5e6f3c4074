#include "records/undo.h"

#include <cerrno>
#include <cstdlib>
#include <map>
#include <memory>
#include <system_error>
#include <unordered_set>

#include "core/failure.h"
#include "core/messages.h"
#include "core/utf.h"
#include "run_log_files.h"
#include "system/path.h"

namespace sorvel::platform {
namespace {

// FAT keeps modification times to two seconds, and a remount reads them back so.
constexpr std::int64_t kCoarseTimeNs = 2'000'000'000;

enum class Standing { kOurs, kChanged, kGone };

// The run's folders, each opened once and checked against what the run logged of it, and the
// name of every copy inside one of them.
class RunFolders {
 public:
  RunFolders(RecordFiles& files, const LoggedRun& run) : files_(files) {
    Add(run.destination, run.destination_id);
    if (run.source != run.destination) Add(run.source, run.source_id);
  }

  struct Place {
    RunFolder* folder = nullptr;  ///< none when the folder is gone
    std::u16string name;          ///< one component
  };

  /// Where `target` lies, when it names a file directly inside one of the run's folders.
  std::optional<Place> Resolve(const std::u16string& target) const {
    const std::u16string leaf = LastComponent(target);
    if (leaf.empty() || leaf == u"." || leaf == u"..") return std::nullopt;
    for (const auto& [path, folder] : folders_) {
      // Joined as the run joins it: a folder ending in the separator takes no second one.
      if (JoinPath(path, leaf) != target || folder.swapped) continue;
      return Place{folder.open.get(), leaf};
    }
    return std::nullopt;
  }

 private:
  struct Folder {
    std::unique_ptr<RunFolder> open;  ///< none when the folder is gone
    bool swapped = false;
  };

  void Add(const std::u16string& path, const std::optional<FolderId>& logged) {
    if (!files_.IsAbsolute(path) || folders_.contains(path)) return;
    Folder folder;
    bool missing = false;
    folder.open = files_.OpenFolder(path, missing);
    // Gone with its copies, or something else than a folder of ours stands there now.
    folder.swapped = !folder.open && !missing;
    // A folder put in the run's folder's place on the same device is another folder.
    const std::optional<FolderId> now = folder.open ? folder.open->Id() : std::nullopt;
    if (logged && now && logged->device == now->device && logged->inode != now->inode) folder.swapped = true;
    folders_.emplace(path, std::move(folder));
  }

  RecordFiles& files_;
  std::map<std::u16string, Folder> folders_;
};

Standing StandingOf(const LoggedFile& file, const RunFolders::Place& place) {
  if (!place.folder) return Standing::kGone;
  const std::optional<StampAt> now = place.folder->StampOf(place.name);
  if (!now) return Standing::kGone;
  // A copy whose stamp was never logged (an older log) cannot be told from another file.
  if (!now->regular || !file.stamp) return Standing::kChanged;
  const CopyStamp& logged = *file.stamp;
  const CopyStamp& seen = now->stamp;
  if (seen.size != logged.size) return Standing::kChanged;
  if (logged.content) {
    // Inode numbers there are made up at mount time: the bytes tell the copy.
    if (std::llabs(seen.mtime_ns - logged.mtime_ns) > kCoarseTimeNs) return Standing::kChanged;
    return place.folder->HashOf(place.name) == *logged.content ? Standing::kOurs : Standing::kChanged;
  }
  // A freed inode number is handed out again, and an edit in place may keep the size and the
  // modification time: the change time (and the birth time) cannot be set back.
  const bool same = seen.device == logged.device && seen.inode == logged.inode && seen.mtime_ns == logged.mtime_ns &&
                    seen.ctime_ns == logged.ctime_ns &&
                    (!logged.btime_ns || !seen.btime_ns || *seen.btime_ns == *logged.btime_ns);
  return same ? Standing::kOurs : Standing::kChanged;
}

std::u16string Describe(const std::system_error& error) { return FromUtf8(error.what()); }

// Removes the folder the run created, when it is empty and still the one it created.
void RemoveCreatedFolder(RecordFiles& files, const LoggedRun& run, const std::u16string& folder, UndoResult& result) {
  std::optional<FolderId> expected;
  for (const LoggedFolder& logged : run.created_folders) {
    if (logged.path == folder) expected = logged.id;
  }
  const std::u16string trimmed = WithoutTrailingSeparators(folder);
  const std::u16string name = LastComponent(trimmed);
  if (!files.IsAbsolute(trimmed) || name.empty()) return;
  bool missing = false;
  const std::unique_ptr<RunFolder> parent = files.OpenFolder(ParentFolder(trimmed), missing);
  if (!parent) return;
  switch (parent->RemoveEmptyFolder(name, expected)) {
    case RunFolder::FolderRemoval::kRemoved: result.folders_removed.push_back(folder); break;
    case RunFolder::FolderRemoval::kNotEmpty:
    case RunFolder::FolderRemoval::kNotTheSame: result.folders_kept.push_back(folder); break;
    case RunFolder::FolderRemoval::kGone: break;
  }
}

}  // namespace

UndoPlan PlanUndo(RecordFiles& files, const LoggedRun& run) {
  if (run.in_use) ThrowErrno(EBUSY, msg::kRunLogInUse + run.path);
  UndoPlan plan;
  plan.incomplete = !run.end;
  const RunFolders folders(files, run);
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

UndoResult Undo(RecordFiles& files, const LoggedRun& run, const UndoPlan& plan) {
  const std::unique_ptr<LogFile> log = files.OpenOwn(run.path, true);
  if (!log->TryLock()) ThrowErrno(EBUSY, msg::kRunLogInUse + run.path);
  UndoResult result;
  result.kept = plan.changed;
  result.refused = plan.refused;
  const std::unordered_set<std::u16string> to_remove(plan.remove.begin(), plan.remove.end());
  try {
    const RunFolders folders(files, run);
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
      place->folder->RemoveFile(place->name);
      result.removed.push_back(file.target);
    }
    for (const std::u16string& folder : plan.folders) RemoveCreatedFolder(files, run, folder, result);
  } catch (const std::system_error& error) {
    result.failure = Describe(error);
  }
  try {
    MarkUndone(*log, UndoMark{result.removed.size(), result.kept.size()});
  } catch (const std::system_error& error) {
    result.mark_failure = Describe(error);
  }
  return result;
}

}  // namespace sorvel::platform
