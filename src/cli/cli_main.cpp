/*
 * Runs the sorvel-copy command line from its arguments to an exit code. RunCommandLine picks the
 * mode; a copy and a dry run share CopyFiles, which joins the saved settings and the options into
 * one request and checks the destination first. DryRun then only plans that request, while Copy
 * runs it and passes each event on to the run log, the output and the progress line. Wrong usage
 * travels as UsageError and ends in kExitUsage; an exception that leaves a mode's own code ends in
 * kExitFailed.
 */
#include "cli/cli_main.h"

#include <cerrno>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "cli/cli_options.h"
#include "cli/cli_output.h"
#include "cli/cli_request.h"
#include "cli/cli_run_host.h"
#include "cli/cli_runs.h"
#include "copying/system_file_system.h"
#include "core/failure.h"
#include "core/program_state.h"
#include "core/utf.h"
#include "engine/copy_plan.h"
#include "engine/run_messages.h"
#include "engine/run_summary.h"
#include "listing/file_lookup.h"
#include "records/run_log.h"
#include "records/run_log_schema.h"
#include "system/console.h"
#include "system/system_path.h"

namespace sorvel::cli {

namespace {

namespace run_log = platform::run_log;

std::u16string Shown(const std::u16string& path) { return platform::DisplayText(path); }

// The destination must be a folder, or missing with --create (the run makes one level).
void CheckDestination(const std::u16string& destination, bool create) {
  bool exists = false;
  try {
    exists = platform::PathExists(destination);
  } catch (const std::system_error& error) {
    // Turned into a UsageError, so that CopyFiles reports it and returns kExitUsage before
    // anything is copied.
    throw UsageError(u"コピー先を調べられません: " + Shown(destination) + u": " + FromUtf8(error.code().message()));
  }
  if (!exists) {
    // Only the destination itself is looked at here; whether the run can create it shows later, as
    // RunEnd::kCreationFailed.
    if (create) return;
    throw UsageError(u"コピー先フォルダが存在しません: " + Shown(destination) + u" (作成するには --create)");
  }
  try {
    platform::CheckIsFolder(destination);
  } catch (const std::system_error&) {
    throw UsageError(u"コピー先はフォルダではありません: " + Shown(destination));
  }
}

// The files and bytes of a run, on one line of a terminal that is rewritten as the run goes.
class ProgressLine {
 public:
  ProgressLine(std::ostream& err, bool shown, std::size_t files) : err_(err), shown_(shown), files_(files) {}
  // Also covers an exception that leaves Copy: unwinding wipes the line before RunCommandLine
  // prints the error.
  ~ProgressLine() { Clear(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void FileDone() {
    ++done_;
    // The byte count belongs to the finished file; at zero, Show leaves the MiB part out until the
    // next file reports bytes.
    bytes_ = 0;
    Show(true);
  }
  void Bytes(std::uint64_t done, std::uint64_t total) {
    bytes_ = done;
    total_ = total;
    Show(false);
  }
  /// Before any other line is written.
  void Clear() {
    // Nothing drawn means no escape codes are written, so output without a progress line stays
    // free of them.
    if (!drawn_) return;
    err_ << "\r\033[K" << std::flush;
    drawn_ = false;
  }

 private:
  void Show(bool now) {
    if (!shown_) return;
    const auto at = std::chrono::steady_clock::now();
    // Byte reports redraw at most every 100 ms: with reports at 0, 40 and 110 ms, the one at 40 is
    // skipped. A finished file is drawn regardless, and so is the first report after Clear, since
    // drawn_ is false then.
    if (!now && drawn_ && at - last_ < std::chrono::milliseconds(100)) return;
    last_ = at;
    err_ << "\r\033[K" << done_ << "/" << files_ << " ファイル";
    // The shift by 20 bits gives whole MiB, rounded down: 1572864 bytes (1.5 MiB) show as 1.
    if (bytes_ > 0 && total_ > 0) err_ << "  " << (bytes_ >> 20) << "/" << (total_ >> 20) << " MiB";
    err_ << std::flush;
    drawn_ = true;
  }

  std::ostream& err_;
  bool shown_;
  std::size_t files_;
  std::size_t done_ = 0;
  std::uint64_t bytes_ = 0;
  std::uint64_t total_ = 0;
  bool drawn_ = false;
  // Read only while drawn_ is true, which Show sets after storing a time here, so the initial
  // value is never compared.
  std::chrono::steady_clock::time_point last_{};
};

// Foretells the run without copying: the planned states are put into a CopyRunResult, so that the
// counts and the summary text come from the same code as after a real run. Files that would be
// passed over do not change the exit code; only a failure to plan does.
int DryRun(const CopyRequest& request, Output& output) {
  const std::unique_ptr<FileSystem> fs = platform::MakeSystemFileSystem();
  std::vector<FilePlan> plans;
  try {
    plans = PlanCopyRun(request, *fs);
  } catch (...) {
    const FailureInfo failure = DescribeCurrentException(u"sorvel-copy", errno);
    output.Error(u"名前を決められません: " + failure.description);
    return kExitFailed;
  }
  CopyRunResult foretold;
  for (const FilePlan& plan : plans) {
    output.Plan(plan);
    FileResult file;
    file.slot = plan.slot;
    file.outcome = plan.state;
    foretold.files.push_back(file);
  }
  const std::size_t numbered = foretold.Count(FileOutcome::kNumbered);
  // A numbered file counts as copied too, and passed_over is the remainder. Of 10 plans with 5
  // copied, 2 numbered and 1 already there, copied is 7 and passed_over is 10 - 5 - 2 - 1 = 2.
  nlohmann::json summary = {{"type", "summary"},
                            {"dry_run", true},
                            {"copied", foretold.Count(FileOutcome::kCopied) + numbered},
                            {"numbered", numbered},
                            {"already_there", foretold.Count(FileOutcome::kAlreadyThere)},
                            {"passed_over", foretold.files.size() - foretold.Count(FileOutcome::kCopied) - numbered -
                                                foretold.Count(FileOutcome::kAlreadyThere)}};
  output.Line(summary, u"(予定) " + RunSummaryText(foretold));
  return kExitDone;
}

int Copy(const CliOptions& options, const ProgramState& saved, const RunRequest& made, platform::StopSignals& signals,
         Output& output, std::ostream& err) {
  const CopyRequest& request = made.copy;
  std::unique_ptr<platform::RunLogWriter> log;
  if (saved.run_record.log) {
    try {
      log = std::make_unique<platform::RunLogWriter>(platform::RunLogFolder(), saved.run_record.log_runs, request,
                                                     LoggedSettings(made.naming));
    } catch (const std::exception& error) {
      output.Error(u"実行を記録できません (コピーは続けます): " + FromUtf8(error.what()));
    }
  }
  // A log that fails is reported once and left; the copies go on, as in the window.
  const auto write_log = [&](const auto& write) {
    if (!log) return;
    try {
      write(*log);
    } catch (const std::exception& error) {
      output.Error(u"実行の記録に失敗しました (コピーは続けます): " + FromUtf8(error.what()));
      // With the writer gone, later calls return at once and the summary names no log.
      log.reset();
    }
  };

  // The total is one less than the size of request.files, which must therefore not be empty: the
  // unsigned subtraction would wrap. JSON output gets no progress line.
  ProgressLine progress(err, !output.json() && platform::IsTerminal(2), request.files.size() - 1);
  bool file_failed = false;
  // A stop drops the file in hand: its copy fails as cancelled, which is no error of the user's.
  const CliRunHost* stopping = nullptr;
  // The callbacks are built before the host that takes them, so they reach it through this
  // pointer, which is set once the host exists.
  const auto interrupted = [&] { return stopping != nullptr && stopping->stopped(); };
  RunReports events;
  events.file_done = [&](const FileResult& file) {
    write_log([&](platform::RunLogWriter& w) { w.FileDone(file); });
    // The progress line must be wiped before the result is written, or both would share a terminal
    // line; FileDone draws it again afterwards.
    progress.Clear();
    output.File(file);
    if (file.outcome == FileOutcome::kFailed && !interrupted()) {
      file_failed = true;
      output.Error(u"コピーできませんでした: " + Shown(file.source) + u": " + file.error);
    }
    progress.FileDone();
  };
  events.folder_created = [&](const std::u16string& path) {
    write_log([&](platform::RunLogWriter& w) { w.FolderCreated(path); });
    nlohmann::json line = {{"type", "folder"}};
    run_log::PutPath(line, "path", path);
    progress.Clear();
    output.Line(line, u"folder_created\t" + Shown(path));
  };
  events.file_progress = [&](const std::u16string&, std::uint64_t done, std::uint64_t total) {
    progress.Bytes(done, total);
  };

  const std::unique_ptr<FileSystem> fs = platform::MakeSystemFileSystem();
  std::int16_t stop = kFalse;
  CliRunHost host(options.create, signals, stop, *fs, std::move(events));
  stopping = &host;
  CopyRunResult result = CopyRun(request, stop, host, host, *fs);
  // A stop surfaces as a failed run. It is renamed before the log and the summary are written, so
  // both record a stop, and the cancelled copy's failure is not printed as an error.
  if (host.stopped() && result.end == RunEnd::kFailed) {
    result.end = RunEnd::kStopped;
    result.failure.reset();
  }
  progress.Clear();
  // What the window shows in its message boxes is one line each here.
  const auto say = [&](std::u16string line) {
    while (!line.empty() && (line.back() == u'\n' || line.back() == u'\r' || line.back() == u' ')) line.pop_back();
    while (!line.empty() && line.front() == u' ') line.erase(0, 1);
    output.Error(line);
  };
  if (result.end == RunEnd::kCreationFailed) say(CreationFailedText() + u": " + Shown(request.destination));
  // The failed file has been named with its cause already.
  if (result.failure && !file_failed) {
    output.Error(u"エラー " + DecimalText(result.failure->number) + u": " + result.failure->description);
  }
  if (const std::u16string no_name = NoNameText(result); !no_name.empty()) say(no_name);
  write_log([&](platform::RunLogWriter& w) { w.End(result); });
  progress.Clear();

  const std::size_t numbered = result.Count(FileOutcome::kNumbered);
  nlohmann::json summary = {{"type", "summary"},
                            {"end", run_log::EndName(result.end)},
                            {"copied", result.Count(FileOutcome::kCopied) + numbered},
                            {"numbered", numbered},
                            {"already_there", result.Count(FileOutcome::kAlreadyThere)},
                            {"passed_over", result.Count(FileOutcome::kHidden) + result.Count(FileOutcome::kNotNormal) +
                                                result.Count(FileOutcome::kNoFreeNumber) +
                                                result.Count(FileOutcome::kNameTooLong)},
                            {"failed", result.Count(FileOutcome::kFailed)}};
  if (log) summary["log"] = log->path();
  output.Line(summary, RunSummaryText(result));
  if (result.end == RunEnd::kStopped) output.Error(u"中止しました (コピー中のファイルは残していません)");
  // A run can reach its end with single files failed; that still returns kExitFailed.
  const bool done = result.end == RunEnd::kCompleted && result.Count(FileOutcome::kFailed) == 0;
  return done ? kExitDone : kExitFailed;
}

int CopyFiles(const CliOptions& options, Output& output, std::ostream& err) {
  // Before any thread starts, so that every thread leaves the signals to the run.
  std::optional<platform::StopSignals> signals;
  // Left empty for a dry run, which returns before the dereference at the end of this function.
  if (options.mode == Mode::kCopy) signals.emplace();
  ProgramState saved;
  RunRequest made;
  try {
    saved = LoadSavedState(SettingsFileFor(options), options.settings_file.has_value());
    const CapturedFiles files = CaptureSources(options.sources, options.sub_folders);
    const std::u16string destination = AbsolutePath(options.destination);
    CheckDestination(destination, options.create);
    made = MakeRequest(saved, options, files, destination);
  } catch (const UsageError& error) {
    // Only usage errors are answered here; other exceptions pass on to RunCommandLine.
    output.Error(error.message());
    return kExitUsage;
  }
  if (options.mode == Mode::kDryRun) return DryRun(made.copy, output);
  return Copy(options, saved, made, *signals, output, err);
}

}  // namespace

int RunCommandLine(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err) {
  // Skips the program name, so argc must be at least 1.
  const std::vector<std::string> args(argv + 1, argv + argc);
  CliOptions options;
  try {
    options = ParseCommandLine(args);
  } catch (const UsageError& error) {
    // Written straight to err, because Output needs the parsed options to know whether to write
    // JSON.
    err << "sorvel-copy: " << ToUtf8(error.message()) << " (使い方は sorvel-copy --help)\n";
    return kExitUsage;
  }
  Output output(options.json, out, err);
  try {
    switch (options.mode) {
      case Mode::kHelp: out << ToUtf8(UsageText()); return kExitDone;
      case Mode::kVersion: out << "sorvel-copy " << SORVEL_VERSION << "\n"; return kExitDone;
      case Mode::kRuns: return ListRuns(output);
      case Mode::kUndo: return UndoRun(options, output, in);
      case Mode::kCopy:
      case Mode::kDryRun: return CopyFiles(options, output, err);
    }
  } catch (...) {
    const FailureInfo failure = DescribeCurrentException(u"sorvel-copy", errno);
    output.Error(u"エラー " + DecimalText(failure.number) + u": " + failure.description);
  }
  // Reached after the handler above, since each mode returns from the switch.
  return kExitFailed;
}

}  // namespace sorvel::cli
