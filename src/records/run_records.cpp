/*
 * Implements the run records by handing each call to the free function of the same name; the
 * platform:: prefix is needed, as the bare name would find the member itself.
 */
#include "records/run_records.h"

#include <utility>

namespace sorvel::platform {

std::string SystemRunRecords::RunLogFolder() const { return platform::RunLogFolder(); }

std::unique_ptr<RunRecorder> SystemRunRecords::StartLog(std::size_t keep, const CopyRequest& request,
                                                        const NamingSettings& naming,
                                                        std::function<void(int saved_errno)> failed) const {
  // An exception while the writer is built goes to the caller; `failed` hears only of errors the
  // recorder catches later.
  auto writer = std::make_unique<RunLogWriter>(platform::RunLogFolder(), keep, request, LoggedSettings(naming));
  return std::make_unique<RunRecorder>(std::move(writer), std::move(failed));
}

std::vector<LoggedRun> SystemRunRecords::ListRunLogs(const std::string& folder) const {
  return platform::ListRunLogs(folder);
}

LoggedRun SystemRunRecords::ReadRunLog(const std::string& path) const { return platform::ReadRunLog(path); }

UndoPlan SystemRunRecords::PlanUndo(const LoggedRun& run) const { return platform::PlanUndo(run); }

UndoResult SystemRunRecords::Undo(const LoggedRun& run, const UndoPlan& plan) const {
  return platform::Undo(run, plan);
}

}  // namespace sorvel::platform
