#pragma once

#include <optional>
#include <string>
#include <vector>

#include "records/run_log.h"

namespace sorvel::platform {

/// What an undo of a logged run finds before it acts.
struct UndoPlan {
  std::vector<std::u16string> remove;   ///< still the very copy the run made
  std::vector<std::u16string> changed;  ///< changed, replaced or not to be confirmed since: kept
  std::vector<std::u16string> gone;     ///< nothing stands there any more
  /// Not in a folder the run copied into (a path elsewhere, "..", a folder swapped since): never
  /// touched.
  std::vector<std::u16string> refused;
  std::vector<std::u16string> folders;  ///< folders the run created, removed when then empty
  bool incomplete = false;              ///< the log has no end: the run crashed or its log was cut
};

/// Looks at every copy the run committed, through the folders it copied into opened once;
/// touches nothing. Throws std::system_error when the run still goes on or is being undone.
UndoPlan PlanUndo(RecordFiles& files, const LoggedRun& run);
inline UndoPlan PlanUndo(const LoggedRun& run) { return PlanUndo(SystemRecordFiles(), run); }

/// What an undo did.
struct UndoResult {
  std::vector<std::u16string> removed;
  std::vector<std::u16string> kept;     ///< changed or replaced since the run
  std::vector<std::u16string> refused;  ///< see UndoPlan::refused
  std::vector<std::u16string> folders_removed;
  std::vector<std::u16string> folders_kept;  ///< not empty
  std::optional<std::u16string> failure;     ///< why the undo stopped before its end
  std::optional<std::u16string> mark_failure;  ///< why the undo could not be noted in the log
};

/// Removes the copies of the plan that are still the run's own (looked at again just before each
/// removal, relative to the folder opened once), then each folder the run created when it is
/// empty, and notes the undo in the run's log, which it holds locked meanwhile. Nothing else is
/// touched. A failure ends the removals and is given in the result with what was done before it.
/// Throws std::system_error only when the log cannot be taken (not ours, in use).
UndoResult Undo(RecordFiles& files, const LoggedRun& run, const UndoPlan& plan);
inline UndoResult Undo(const LoggedRun& run, const UndoPlan& plan) { return Undo(SystemRecordFiles(), run, plan); }

}  // namespace sorvel::platform
