/*
 * Takes back a logged run in two steps: PlanUndo sorts its committed copies by what stands at
 * their targets now, and Undo removes those still unchanged. Both ask StandingOf, so a copy found
 * altered after the planning is kept. Files go before folders, because rmdir removes only empty
 * ones. The log is marked last, so a removal that throws leaves no undo line.
 */
#include "platform/undo.h"

#include <unistd.h>

#include <cerrno>
#include <optional>
#include <unordered_set>

#include "platform/posix.h"
#include "platform/system_path.h"

namespace sorvel::platform {
namespace {

enum class Standing { kOurs, kChanged, kGone };

Standing StandingOf(const LoggedFile& file) {
  const std::optional<std::string> native = SystemPath(file.target);
  // A path that holds a NUL or cannot be looked at counts as gone.
  const std::optional<CopyIdentity> now = native ? IdentityAt(*native) : std::nullopt;
  if (!now) return Standing::kGone;
  // A copy whose identity was never logged cannot be told from another file: it is kept.
  return file.identity && *now == *file.identity ? Standing::kOurs : Standing::kChanged;
}

}  // namespace

UndoPlan PlanUndo(const LoggedRun& run) {
  UndoPlan plan;
  for (const LoggedFile& file : run.files) {
    if (file.outcome != FileOutcome::kCopied && file.outcome != FileOutcome::kNumbered) continue;
    switch (StandingOf(file)) {
      case Standing::kOurs: plan.remove.push_back(file.target); break;
      case Standing::kChanged: plan.changed.push_back(file.target); break;
      case Standing::kGone: plan.gone.push_back(file.target); break;
    }
  }
  plan.folders = run.created_folders;
  return plan;
}

UndoResult Undo(const LoggedRun& run, const UndoPlan& plan) {
  UndoResult result;
  result.kept = plan.changed;
  const std::unordered_set<std::u16string> to_remove(plan.remove.begin(), plan.remove.end());
  for (const LoggedFile& file : run.files) {
    if (!to_remove.contains(file.target)) continue;
    // to_remove matches by path alone, so a passed-over file with the same target as a copy is
    // left out here.
    if (file.outcome != FileOutcome::kCopied && file.outcome != FileOutcome::kNumbered) continue;
    const Standing standing = StandingOf(file);
    if (standing == Standing::kChanged) result.kept.push_back(file.target);
    if (standing != Standing::kOurs) continue;
    const std::string native = SystemPathOrThrow(file.target);
    // A file that vanished since the look above counts as removed.
    if (::unlink(native.c_str()) != 0 && errno != ENOENT) FailOn(errno, msg::kCannotRemove, native);
    result.removed.push_back(file.target);
  }
  for (const std::u16string& folder : plan.folders) {
    const std::optional<std::string> native = SystemPath(folder);
    if (native && ::rmdir(native->c_str()) == 0) {
      result.folders_removed.push_back(folder);
    } else if (native && errno != ENOENT) {
      result.folders_kept.push_back(folder);
    }
  }
  MarkUndone(run.path);
  return result;
}

}  // namespace sorvel::platform
