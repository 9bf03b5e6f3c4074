#include "cli/cli_run_host.h"

#include "core/program_state.h"

namespace sorvel::cli {

CliRunHost::CliRunHost(bool create, platform::StopSignals& signals, std::int16_t& stop, FileSystem& fs,
                       RunReports reports)
    : create_(create), signals_(signals), stop_(stop), fs_(fs), reports_(std::move(reports)) {}

void CliRunHost::Yield(YieldPoint where) {
  // The numbers of a search come by the thousand; the search's end looks at the signals.
  if (stopped_ || where == YieldPoint::kNumberTaken) return;
  if (!signals_.Requested()) return;
  // The file in hand is dropped (its copy has no name yet); those committed stay.
  stopped_ = true;
  stop_ = kTrue;
  fs_.Cancel();
}

Answer CliRunHost::MissingDestination(const std::u16string&) { return create_ ? Answer::kYes : Answer::kCancel; }

void CliRunHost::FileBytes(std::uint64_t done, std::uint64_t total) {
  if (reports_.file_progress) reports_.file_progress(source_, done, total);
}

void CliRunHost::FolderCreated(const std::u16string& path) {
  if (reports_.folder_created) reports_.folder_created(path);
}

void CliRunHost::FileDone(const FileResult& file) {
  if (reports_.file_done) reports_.file_done(file);
}

}  // namespace sorvel::cli
