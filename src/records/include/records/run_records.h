#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/add_dir_str.h"
#include "engine/copy_run.h"
#include "records/run_log.h"
#include "records/run_recorder.h"
#include "records/undo.h"

namespace sorvel::platform {

/// The run logs as the window keeps and undoes them: where they go, a run's recorder, the runs
/// logged, one run read whole, and its undo. Each call is as the free function of the same name
/// (run_log.h, undo.h); the listing, reading and undo calls may run off the window's thread.
class RunRecords {
 public:
  virtual ~RunRecords() = default;

  virtual std::string RunLogFolder() const = 0;
  /// The recorder of a run whose log is started in RunLogFolder() with the naming settings
  /// beside the request, keeping at most `keep` logs (RunLogWriter); `failed` as RunRecorder's.
  /// Throws std::system_error when the log cannot be started.
  virtual std::unique_ptr<RunRecorder> StartLog(std::size_t keep, const CopyRequest& request,
                                                const NamingSettings& naming,
                                                std::function<void(int saved_errno)> failed) const = 0;
  virtual std::vector<LoggedRun> ListRunLogs(const std::string& folder) const = 0;
  virtual LoggedRun ReadRunLog(const std::string& path) const = 0;
  virtual UndoPlan PlanUndo(const LoggedRun& run) const = 0;
  virtual UndoResult Undo(const LoggedRun& run, const UndoPlan& plan) const = 0;
};

/// The logs in this user's own folder, through the free functions.
class SystemRunRecords final : public RunRecords {
 public:
  std::string RunLogFolder() const override;
  std::unique_ptr<RunRecorder> StartLog(std::size_t keep, const CopyRequest& request, const NamingSettings& naming,
                                        std::function<void(int saved_errno)> failed) const override;
  std::vector<LoggedRun> ListRunLogs(const std::string& folder) const override;
  LoggedRun ReadRunLog(const std::string& path) const override;
  UndoPlan PlanUndo(const LoggedRun& run) const override;
  UndoResult Undo(const LoggedRun& run, const UndoPlan& plan) const override;
};

}  // namespace sorvel::platform
