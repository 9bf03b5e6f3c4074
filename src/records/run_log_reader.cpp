#include "records/run_log.h"

#include <cerrno>
#include <memory>
#include <string_view>

#include "core/utf.h"
#include "records/run_log_schema.h"
#include "run_log_files.h"
#include "system/path.h"

namespace sorvel::platform {
namespace {

using run_log::json;

// A list reads this much of a log's start and of its end, however many files the run copied.
constexpr std::size_t kListBytes = 64 * 1024;
constexpr std::size_t kFirstTailBytes = 4096;  ///< first try at either end

// Takes one record into the run; gives false for a line that is not one.
bool Apply(LoggedRun& run, std::string_view text, bool keep_files) {
  const json line = json::parse(text, nullptr, false);
  if (!line.is_object() || !line.contains("type") || !line["type"].is_string()) return false;
  const std::string type = line["type"];
  if (type == "run") {
    run.version = line.value("version", 0);
    run.time = line.contains("time") && line["time"].is_string() ? FromUtf8(line["time"].get<std::string>()) : u"";
    run.source = run_log::PathOf(line, "source");
    run.destination = run_log::PathOf(line, "destination");
    run.source_id = run_log::FolderIdOf(line, "source_id");
    run.destination_id = run_log::FolderIdOf(line, "destination_id");
  } else if (type == "folder") {
    run.created_folders.push_back({run_log::PathOf(line, "path"), run_log::FolderIdOf(line, "id")});
  } else if (type == "file") {
    const std::optional<FileOutcome> outcome = run_log::OutcomeOf(line.value("result", std::string()));
    if (!outcome) return true;
    if (!keep_files) {
      run.copies += IsCommitted(*outcome);
      return true;
    }
    LoggedFile& file = run.files.emplace_back();
    file.slot = line.contains("slot") && line["slot"].is_number_unsigned() ? line["slot"].get<std::size_t>() : 0;
    file.source = run_log::PathOf(line, "source");
    file.target = run_log::PathOf(line, "target");
    file.outcome = *outcome;
    file.number = line.contains("number") && line["number"].is_number_integer() ? line["number"].get<int>() : 0;
    if (IsCommitted(*outcome)) {
      file.stamp = run_log::StampOf(line);
      ++run.copies;
    }
    if (line.contains("error") && line["error"].is_string()) file.error = FromUtf8(line["error"].get<std::string>());
  } else if (type == "end") {
    run.end = run_log::EndOf(line.value("end", std::string()));
    // A list reads only the last records: the end line counts the copies before them.
    if (!keep_files && line.contains("copied") && line["copied"].is_number_unsigned()) {
      run.copies = line["copied"].get<std::size_t>();
    }
  } else if (type == "undo") {
    ++run.undos;
  }
  return true;
}

// Every record of `bytes` from its start. A line that is not a whole record was cut short by a
// crash or a full disk: the run's records end there, and only undo lines appended since count.
void ApplyAll(LoggedRun& run, std::string_view bytes, bool keep_files) {
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    const std::string_view text = bytes.substr(0, end);
    if (!run.cut) {
      run.cut = end == std::string_view::npos || !Apply(run, text, keep_files);
    } else if (end != std::string_view::npos && text.starts_with("{") &&
               text.find("\"type\":\"undo\"") != std::string_view::npos) {
      LoggedRun undo;
      if (Apply(undo, text, false)) run.undos += undo.undos;
    }
    if (end == std::string_view::npos) return;
    bytes.remove_prefix(end + 1);
  }
}

LoggedRun ReadOpenLog(LogFile& log, const std::string& path) {
  LoggedRun run;
  run.path = path;
  run.in_use = log.InUse();
  const std::string bytes = log.ReadAt(0, static_cast<std::size_t>(log.Size()));
  ApplyAll(run, bytes, true);
  return run;
}

// The records at the end of a log of `size` bytes, from a read of `bytes` there.
LoggedRun ReadEnding(LogFile& log, std::uint64_t size, std::size_t bytes) {
  const std::string tail = log.ReadAt(size - bytes, bytes);
  // The tail's first line is most likely a part of one: the records start after it.
  std::string_view rest(tail);
  rest.remove_prefix(std::min(rest.size(), rest.find('\n') + 1));
  LoggedRun ending;
  ApplyAll(ending, rest, false);
  return ending;
}

// The run's first line and the records at its end; the whole log only when they hold no end.
LoggedRun ListOpenLog(LogFile& log, const std::string& path) {
  const std::uint64_t size = log.Size();
  LoggedRun run;
  run.path = path;
  run.in_use = log.InUse();
  if (size <= 2 * kListBytes) {
    ApplyAll(run, log.ReadAt(0, static_cast<std::size_t>(size)), false);
    return run;
  }
  std::string head = log.ReadAt(0, kFirstTailBytes);
  if (head.find('\n') == std::string::npos) head = log.ReadAt(0, kListBytes);
  const std::size_t first_end = head.find('\n');
  if (first_end == std::string::npos || !Apply(run, std::string_view(head).substr(0, first_end), false)) {
    run.cut = true;
    return run;
  }
  // The end line and a few undo lines fit in a page; a longer ending is read again.
  LoggedRun ending = ReadEnding(log, size, kFirstTailBytes);
  if (!ending.end) ending = ReadEnding(log, size, kListBytes);
  if (!ending.end) {
    // No end among the last records (a crash, a full disk): the copies are counted from them all.
    LoggedRun whole;
    whole.path = path;
    whole.in_use = run.in_use;
    ApplyAll(whole, log.ReadAt(0, static_cast<std::size_t>(size)), false);
    return whole;
  }
  run.end = ending.end;
  run.undos = ending.undos;
  run.cut = ending.cut;
  run.copies = ending.copies;
  return run;
}

}  // namespace

LoggedRun ReadRunLog(RecordFiles& files, const std::string& path) {
  files.CheckOwnFolder(ParentFolder(path));
  const std::unique_ptr<LogFile> log = files.OpenOwn(path, false);
  return ReadOpenLog(*log, path);
}

std::vector<LoggedRun> ListRunLogs(RecordFiles& files, const std::string& folder) {
  std::vector<LoggedRun> runs;
  if (folder.empty() || !files.Exists(folder)) return runs;
  files.CheckOwnFolder(folder);
  for (const std::string& name : LogNames(files, folder)) {
    const std::string path = JoinPath(folder, name);
    try {
      const std::unique_ptr<LogFile> log = files.OpenOwn(path, false);
      runs.push_back(ListOpenLog(*log, path));
    } catch (const std::system_error&) {
      // Removed meanwhile, unreadable, or not ours: the other logs still serve.
    }
  }
  return runs;
}

}  // namespace sorvel::platform
