#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/copy_run.h"
#include "engine/file_system.h"
#include "engine/run_events.h"
#include "system/console.h"

namespace sorvel::cli {

/// What the command line shows of a run as it goes.
struct RunReports {
  std::function<void(const FileResult&)> file_done;
  std::function<void(const std::u16string&)> folder_created;
  /// The file being copied and its bytes done, now and then.
  std::function<void(const std::u16string&, std::uint64_t, std::uint64_t)> file_progress;
};

/// The copy run's caller without a window: it yields to nothing but the stop signals, answers the
/// question for a missing destination Yes only when the command line asked for its creation
/// (never No: the copies never go into the source folder), and hands on what the run reports.
class CliRunHost final : public RunEvents, public RunQuestions {
 public:
  CliRunHost(bool create, platform::StopSignals& signals, std::int16_t& stop, FileSystem& fs, RunReports reports);

  void Yield(YieldPoint where) override;
  Answer MissingDestination(const std::u16string& destination) override;
  void FileStarted(const std::u16string& source) override { source_ = source; }
  void FileBytes(std::uint64_t done, std::uint64_t total) override;
  void FolderCreated(const std::u16string& path) override;
  void FileDone(const FileResult& file) override;

  bool stopped() const { return stopped_; }

 private:
  bool create_;
  platform::StopSignals& signals_;
  std::int16_t& stop_;
  FileSystem& fs_;
  RunReports reports_;
  std::u16string source_;
  bool stopped_ = false;
};

}  // namespace sorvel::cli
