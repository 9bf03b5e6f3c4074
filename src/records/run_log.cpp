/*
 * Writes the log of one copy run as JSON records, one to a line. The constructor makes room among
 * the older logs, creates and locks the new file and writes the run record with its folders,
 * settings and options. Folder and file records follow as the caller reports them, and End adds
 * the totals. The records pass through pending_, which keeps them in order until Flush hands them
 * to the log.
 */
#include "records/run_log.h"

#include <algorithm>
#include <cerrno>

#include "core/failure.h"
#include "core/utf.h"
#include "records/run_log_schema.h"
#include "run_log_files.h"
#include "system/path.h"

namespace sorvel::platform {

using run_log::json;

std::vector<std::pair<std::string, std::u16string>> LoggedSettings(const NamingSettings& naming) {
  std::vector<std::pair<std::string, std::u16string>> settings = {
      {"separator", naming.separator},   {"head", naming.add_head},
      {"foot", naming.add_foot},         {"head_count", naming.head_count},
      {"foot_count", naming.foot_count}, {"max_length", naming.max_length}};
  for (int n = 1; n <= FileChgTable::kPairs; ++n) {
    const FileChgPair& pair = naming.table(n);
    // Unused pairs are left out but the numbers stay: with pairs 1 and 3 in use the keys are
    // replace_1_* and replace_3_*, so a key still tells its table.
    if (!pair.InUse()) continue;
    settings.emplace_back("replace_" + std::to_string(n) + "_before", pair.before);
    settings.emplace_back("replace_" + std::to_string(n) + "_after", pair.after);
  }
  return settings;
}

RunLogWriter::RunLogWriter(RecordFiles& files, const std::string& folder, std::size_t keep,
                           const CopyRequest& request,
                           const std::vector<std::pair<std::string, std::u16string>>& settings)
    : files_(files), cwd_(files.WorkingFolder()) {
  if (folder.empty()) ThrowErrno(ENOENT, msg::kNoRunLogFolder + files_.LogFolderSources());
  files_.MakeOwnFolder(folder);
  std::vector<std::string> names = LogNames(files_, folder);
  // One place is kept back for the new log: with keep 3 and five logs, room is 2, so the three
  // oldest go and two stay. A keep of 0 counts as 1.
  const std::size_t room = std::max<std::size_t>(keep, 1) - 1;
  for (std::size_t i = 0; i + room < names.size(); ++i) files_.Remove(JoinPath(folder, names[i]));
  // names still lists the removed logs, so the numbering goes on from the highest serial even when
  // no old file is left.
  log_ = CreateLogFile(files_, folder, names, path_);
  // Held while the run goes on: an undo or a list sees that the run has not ended.
  if (!log_->TryLock()) ThrowErrno(EBUSY, msg::kRunLogInUse + path_);

  json line = {{"type", "run"}, {"version", run_log::kVersion}, {"time", run_log::UtcNow()}};
  run_log::PutPath(line, "source", Absolute(request.source_folder));
  run_log::PutPath(line, "destination", Absolute(request.destination));
  if (const auto id = files_.FolderIdOf(request.source_folder)) line["source_id"] = run_log::FolderIdJson(*id);
  if (const auto id = files_.FolderIdOf(request.destination)) line["destination_id"] = run_log::FolderIdJson(*id);
  json& kept = line["settings"] = json::object();
  kept["add_dir_str"] = ToUtf8(request.add_dir_str);
  kept["position"] = request.add_before ? "前" : "後";
  for (const auto& [key, value] : settings) kept[key] = ToUtf8(value);
  line["options"] = {{"subfolders", request.naming_by_folder.has_value()},
                     {"verify", request.verify},
                     {"skip_same", request.skip_same}};
  WriteLine(run_log::Dump(line));
}

// cwd_ was taken once, in the constructor, so relative paths resolve alike through the whole run.
// An empty path stays empty rather than turning into the working folder.
std::u16string RunLogWriter::Absolute(const std::u16string& path) const {
  return path.empty() || files_.IsAbsolute(path) || cwd_.empty() ? path : JoinPath(cwd_, path);
}

RunLogWriter::~RunLogWriter() {
  // A run that never told its end still leaves the lines it did tell.
  if (pending_.empty()) return;
  try {
    Flush();
  } catch (...) {
  }
}

void RunLogWriter::WriteLine(const std::string& line) {
  // File lines still gathered go out ahead of this one, so the log keeps the order of events.
  pending_ += line;
  Flush();
}

void RunLogWriter::Flush() {
  if (pending_.empty()) return;
  // Whole lines in one write: a crash leaves whole lines, and at most a cut last one.
  std::string lines;
  // Emptied before the append: should Append throw, the destructor does not write the same lines a
  // second time.
  lines.swap(pending_);
  log_->Append(lines);
}

void RunLogWriter::FolderCreated(const std::u16string& path) {
  json line = {{"type", "folder"}};
  run_log::PutPath(line, "path", Absolute(path));
  if (const auto id = files_.FolderIdOf(path)) line["id"] = run_log::FolderIdJson(*id);
  WriteLine(run_log::Dump(line));
}

void RunLogWriter::FileDone(const FileResult& file) {
  // A write a file costs small copies a tenth of their time: gathered, the lines wait for a few more.
  run_log::AppendFileLine(pending_, file, Absolute(file.source), Absolute(file.target));
  if (!gathering_ || pending_.size() >= kBatchBytes) Flush();
}

void RunLogWriter::End(const CopyRunResult& result) {
  // Numbered copies count as copied too. Of ten files with five kCopied, two kNumbered, one
  // kAlreadyThere and one kFailed, "copied" is 7 and "passed_over" is 10 - 5 - 2 - 1 - 1 = 1.
  const std::size_t numbered = result.Count(FileOutcome::kNumbered);
  const std::size_t already = result.Count(FileOutcome::kAlreadyThere);
  json end = {{"type", "end"},
              {"time", run_log::UtcNow()},
              {"end", run_log::EndName(result.end)},
              {"copied", result.Count(FileOutcome::kCopied) + numbered},
              {"numbered", numbered},
              {"passed_over", result.files.size() - result.Count(FileOutcome::kCopied) - numbered - already -
                                  result.Count(FileOutcome::kFailed)},
              {"failed", result.Count(FileOutcome::kFailed)}};
  // Only "同じ内容ならコピーしない" finds files already there; without it the line is as ever.
  if (already > 0) end["already_there"] = already;
  WriteLine(run_log::Dump(end));
}

}  // namespace sorvel::platform
