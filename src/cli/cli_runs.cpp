/*
 * Lists the logged copy runs and undoes one of them. Both commands read the run logs from the same
 * folder and name runs through RunId, so a number shown by ListRuns is the one UndoRun looks up.
 * An undo picks a run, reads its log in full, prints the plan, asks for consent unless --yes was
 * given, and then carries the plan out and reports the result. Results go through Output, and the
 * return value is the exit status.
 */
#include "cli/cli_runs.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "cli/cli_main.h"
#include "cli/cli_request.h"
#include "cli/local_time.h"
#include "core/utf.h"
#include "records/logged_time.h"
#include "records/run_log.h"
#include "records/run_log_schema.h"
#include "records/undo.h"
#include "system/console.h"
#include "system/path.h"
#include "system/system_path.h"

namespace sorvel::cli {

namespace {

namespace run_log = platform::run_log;

// A run's id: the serial number of its log's name; a log of an older version, named by its time
// alone, goes by its place in the list.
unsigned long long RunId(const platform::LoggedRun& run, std::size_t index) {
  const unsigned long long serial = platform::LogSerial(platform::LastComponent(run.path));
  // A serial of 0 means the name has none. The place counts from 1, so the first log in the list
  // gets id 1; index must therefore be the position in the full list.
  return serial != 0 ? serial : index + 1;
}

// "2026/12/21 10:30:05" on the local clock for a logged UTC time; the text itself otherwise.
std::u16string LocalTime(const std::u16string& logged) {
  const std::optional<std::int64_t> moment = platform::ParseLoggedTime(logged);
  if (!moment) return logged;
  const std::optional<long> offset = UtcOffsetAt(*moment);
  if (!offset) return logged;
  return platform::LocalTimeText(*moment, *offset);
}

bool LogFolderExists(const std::string& folder) {
  std::error_code error;
  // The error_code form returns false on failure instead of throwing, so a folder that can't be
  // examined looks like one without runs.
  return std::filesystem::exists(FsPath(folder), error);
}

// The run must have copied something, must not have been undone and must not be in use. UndoRun
// applies this test when no number was given.
bool Undoable(const platform::LoggedRun& run) { return run.copies > 0 && run.undos == 0 && !run.in_use; }

std::u16string Shown(const std::u16string& path) { return platform::DisplayText(path); }

std::u16string Shown(const std::string& path) { return Shown(platform::TextOfSystemBytes(path)); }

std::u16string Cause(const std::system_error& error) { return FromUtf8(error.code().message()); }

void PathLines(Output& output, const char* type, const char* action, const std::vector<std::u16string>& paths) {
  for (const std::u16string& path : paths) {
    nlohmann::json line = {{"type", type}, {"action", action}};
    run_log::PutPath(line, "path", path);
    output.Line(line, FromUtf8(action) + u"\t" + Shown(path));
  }
}

std::u16string Count(std::size_t n) { return DecimalText(static_cast<long long>(n)); }

}  // namespace

int ListRuns(Output& output) {
  std::vector<platform::LoggedRun> runs;
  const std::string folder = platform::RunLogFolder();
  try {
    // A missing folder is not an error: the list stays empty, nothing is printed and the command
    // succeeds.
    if (LogFolderExists(folder)) runs = platform::ListRunLogs(folder);
  } catch (const std::system_error& error) {
    output.Error(u"実行の記録を読めません: " + Shown(folder) + u": " + Cause(error));
    return kExitFailed;
  }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const platform::LoggedRun& run = runs[i];
    const unsigned long long id = RunId(run, i);
    const std::u16string time = LocalTime(run.time);
    nlohmann::json line = {{"type", "run"},
                           {"id", id},
                           {"time", ToUtf8(time)},
                           {"utc", ToUtf8(run.time)},
                           {"copies", run.copies},
                           {"end", run.end ? run_log::EndName(*run.end) : nullptr},
                           {"undone", run.undos > 0},
                           {"in_use", run.in_use},
                           {"undoable", Undoable(run)},
                           {"log", run.path}};
    run_log::PutPath(line, "source", run.source);
    run_log::PutPath(line, "destination", run.destination);
    output.Line(line, DecimalText(static_cast<long long>(id)) + u"\t" + time + u"\t" + Shown(run.source) + u"\t" +
                          Shown(run.destination) + u"\t" + Count(run.copies) + u"\t" + platform::RunStateText(run));
  }
  return kExitDone;
}

int UndoRun(const CliOptions& options, Output& output, std::istream& in) {
  std::optional<unsigned long long> wanted;
  if (options.run) {
    const std::string& word = *options.run;
    // Checked before the conversion because std::stoull accepts leading spaces and signs and
    // throws on overflow. Eighteen digits stay below the limits of both unsigned long long and the
    // long long used to print the id.
    if (word.empty() || word.size() > 18 || word.find_first_not_of("0123456789") != std::string::npos) {
      output.Error(u"実行番号は --runs の番号で指定してください: " + FromUtf8(word));
      return kExitUsage;
    }
    wanted = std::stoull(word);
  }
  const std::string folder = platform::RunLogFolder();
  std::vector<platform::LoggedRun> runs;
  try {
    if (LogFolderExists(folder)) runs = platform::ListRunLogs(folder);
  } catch (const std::system_error& error) {
    output.Error(u"実行の記録を読めません: " + Shown(folder) + u": " + Cause(error));
    return kExitFailed;
  }
  std::optional<std::size_t> chosen;
  // Walks from the end of the list, so the last match wins; the decrement inside the condition
  // lets the unsigned index reach 0 without wrapping. A given number is matched whatever the run's
  // state, which leaves the checks below to say why it can't be undone.
  for (std::size_t i = runs.size(); i-- > 0;) {
    if (wanted ? RunId(runs[i], i) == *wanted : Undoable(runs[i])) {
      chosen = i;
      break;
    }
  }
  if (!chosen) {
    if (wanted) {
      output.Error(u"実行 " + FromUtf8(*options.run) + u" は記録にありません");
      return kExitUsage;
    }
    output.Error(u"元に戻すコピーはありません");
    return kExitFailed;
  }
  const platform::LoggedRun& listed = runs[*chosen];
  const unsigned long long run_id = RunId(listed, *chosen);
  const std::u16string id = DecimalText(static_cast<long long>(run_id));
  if (listed.undos > 0) {
    output.Error(u"実行 " + id + u" はすでに元に戻されています");
    return kExitFailed;
  }
  if (listed.in_use) {
    output.Error(u"実行 " + id + u" はまだ続いているか、元に戻している途中です");
    return kExitFailed;
  }
  platform::LoggedRun run;
  platform::UndoPlan plan;
  try {
    // The plan is made from the log read again by its path, not from the list entry.
    run = platform::ReadRunLog(listed.path);
    plan = platform::PlanUndo(run);
  } catch (const std::system_error& error) {
    output.Error(u"実行 " + id + u" の記録を読めません: " + Shown(listed.path) + u": " + Cause(error));
    return kExitFailed;
  }
  // The plan is printed before the question, so the user can see which files would go before
  // answering.
  PathLines(output, "undo_plan", "remove", plan.remove);
  PathLines(output, "undo_plan", "keep", plan.changed);
  PathLines(output, "undo_plan", "gone", plan.gone);
  PathLines(output, "undo_plan", "refuse", plan.refused);
  // A plan without files goes on if it still has folders to deal with.
  if (plan.remove.empty() && plan.folders.empty()) {
    output.Error(u"実行 " + id + u" に元に戻すコピーはありません");
    return kExitFailed;
  }
  if (plan.incomplete) output.Error(u"この実行の記録は途中で終わっています (記録にあるコピーだけを削除します)");
  if (!options.yes) {
    // Descriptor 0 is standard input. Without a terminal there, no question is asked and nothing
    // is removed.
    if (!platform::IsTerminal(0)) {
      output.Error(u"確認できる端末がありません。元に戻すには --yes を付けてください");
      return kExitUsage;
    }
    // The question goes to standard error, which keeps it out of the results, such as JSON lines,
    // on the output stream.
    std::cerr << ToUtf8(u"コピー " + Count(plan.remove.size()) + u" 件を削除して、実行 " + id +
                        u" を元に戻しますか？ [y/N] ")
              << std::flush;
    std::string answer;
    // At end of input answer stays empty and counts as no. The match is exact, so "Yes" also
    // declines.
    std::getline(in, answer);
    if (answer != "y" && answer != "Y" && answer != "yes") {
      output.Error(u"元に戻しませんでした");
      return kExitFailed;
    }
  }
  platform::UndoResult done;
  try {
    done = platform::Undo(run, plan);
  } catch (const std::system_error& error) {
    output.Error(u"実行 " + id + u" を元に戻せません: " + Cause(error));
    return kExitFailed;
  }
  // What was done is printed before any failure below, so an undo that stopped partway still shows
  // which files it removed.
  PathLines(output, "undo", "removed", done.removed);
  PathLines(output, "undo", "kept", done.kept);
  PathLines(output, "undo", "refused", done.refused);
  PathLines(output, "undo", "folder_removed", done.folders_removed);
  PathLines(output, "undo", "folder_kept", done.folders_kept);
  nlohmann::json summary = {{"type", "summary"},          {"run", run_id},
                            {"removed", done.removed.size()}, {"kept", done.kept.size()},
                            {"refused", done.refused.size()}, {"complete", !done.failure.has_value()}};
  // The plain text adds refused files to the kept ones, while the JSON keeps them apart: 2 kept
  // and 1 refused read as 3 here.
  output.Line(summary, u"削除 " + Count(done.removed.size()) + u" 件、残した " +
                           Count(done.kept.size() + done.refused.size()) + u" 件");
  // Failing to record the undo is reported but doesn't alter the exit status; a failure of the
  // undo itself does.
  if (done.mark_failure) output.Error(u"元に戻したことを記録できませんでした: " + *done.mark_failure);
  if (done.failure) {
    output.Error(u"途中で止まりました: " + *done.failure);
    return kExitFailed;
  }
  return kExitDone;
}

}  // namespace sorvel::cli
