#pragma once

#include <string>
#include <vector>

#include "platform/run_log.h"

namespace sorvel::platform {

/// What an undo of a logged run finds before it acts.
struct UndoPlan {
  std::vector<std::u16string> remove;   ///< still the copy the run made: same device, inode, size and time
  std::vector<std::u16string> changed;  ///< changed or replaced since: kept
  std::vector<std::u16string> gone;     ///< nothing stands there any more
  std::vector<std::u16string> folders;  ///< folders the run created, removed when then empty
};

/// Looks at every copy the run committed; touches nothing.
UndoPlan PlanUndo(const LoggedRun& run);

/// What an undo did.
struct UndoResult {
  std::vector<std::u16string> removed;
  std::vector<std::u16string> kept;          ///< changed or replaced since the run
  std::vector<std::u16string> folders_removed;
  std::vector<std::u16string> folders_kept;  ///< not empty
};

/// Removes the copies of the plan that are still the run's own (looked at again just before each
/// removal), then each folder the run created when it is empty, and notes the undo in the run's
/// log. Nothing else is touched. Throws std::system_error when a copy cannot be removed; what was
/// removed before stays removed.
UndoResult Undo(const LoggedRun& run, const UndoPlan& plan);

}  // namespace sorvel::platform
