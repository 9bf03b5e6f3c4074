#include "cli/cli_run_host.h"

#include "core/program_state.h"

namespace sorvel::cli {

CliRunHost::CliRunHost(bool create, platform::StopSignals& signals, std::int16_t& stop, FileSystem& fs, RunEvents events)
    : create_(create), signals_(signals), stop_(stop), fs_(fs), events_(std::move(events)) {}

void CliRunHost::Yield(YieldPoint where) {
  // The numbers of a search come by the thousand; the search's end looks at the signals.
  if (stopped_ || where == YieldPoint::kNumberTaken) return;
  if (!signals_.Requested()) return;
  // The file in hand is dropped (its copy has no name yet); those committed stay.
  stopped_ = true;
  stop_ = kTrue;
  fs_.Cancel();
}

Answer CliRunHost::AskQuestion(const std::u16string&) { return create_ ? Answer::kYes : Answer::kCancel; }

void CliRunHost::ShowInfo(const std::u16string& text) {
  if (events_.info) events_.info(text);
}

void CliRunHost::ReportError(const FailureInfo& failure) {
  if (events_.error) events_.error(failure);
}

void CliRunHost::ShowFileProgress(std::uint64_t done, std::uint64_t total) {
  if (events_.file_progress) events_.file_progress(source_, done, total);
}

void CliRunHost::FolderCreated(const std::u16string& path) {
  if (events_.folder_created) events_.folder_created(path);
}

void CliRunHost::FileDone(const FileResult& file) {
  if (events_.file_done) events_.file_done(file);
}

}  // namespace sorvel::cli
