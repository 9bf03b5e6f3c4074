/*
 * Names the run logs, lists them in the order of their runs, creates the next one and marks a run
 * as undone. A new name carries a ten-digit serial and a UTC stamp, and the serial, not the clock,
 * gives the order. LogNames sorts by it, and CreateLogFile numbers the new log from the last name
 * it is given, so it needs the list in that order.
 */
#include "run_log_files.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "core/failure.h"
#include "core/messages.h"
#include "records/run_log.h"
#include "records/run_log_schema.h"
#include "system/path.h"

namespace sorvel::platform {
namespace {

constexpr std::string_view kPrefix = "run-";
constexpr std::string_view kSerialPrefix = "run-s";
constexpr std::string_view kSuffix = ".jsonl";
// CreateLogFile writes this width as "%010llu" and sizes its buffer by it, so the two must change
// together.
constexpr std::size_t kSerialDigits = 10;

}  // namespace

// run-s0000000042-x.jsonl gives 42. A name without ten digits after the prefix gives 0, which
// sorts it ahead of the logs numbered from 1.
unsigned long long LogSerial(std::string_view name) {
  if (!name.starts_with(kSerialPrefix) || name.size() < kSerialPrefix.size() + kSerialDigits) return 0;
  const std::string_view digits = name.substr(kSerialPrefix.size(), kSerialDigits);
  if (digits.find_first_not_of("0123456789") != std::string_view::npos) return 0;
  return std::strtoull(std::string(digits).c_str(), nullptr, 10);
}

namespace {

// Now in UTC, for a reader of the folder: "20261220T083000Z".
std::string UtcStamp() {
  using namespace std::chrono;
  const auto now = floor<seconds>(system_clock::now());
  const sys_days day = floor<days>(now);
  const year_month_day date(day);
  const hh_mm_ss time(now - day);
  char text[24];
  std::snprintf(text, sizeof text, "%04d%02u%02uT%02d%02d%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return text;
}

}  // namespace

std::string RunLogFolder() { return SystemRecordFiles().LogFolder(); }

std::vector<std::string> LogNames(RecordFiles& files, const std::string& folder) {
  std::vector<std::pair<unsigned long long, std::string>> found;
  for (std::string& name : files.NamesIn(folder)) {
    // std::move is only a cast here: the string moves inside emplace_back, after LogSerial has
    // read it, whichever argument is evaluated first.
    if (name.starts_with(kPrefix) && name.ends_with(kSuffix)) found.emplace_back(LogSerial(name), std::move(name));
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> names;
  names.reserve(found.size());
  for (auto& [serial, name] : found) names.push_back(std::move(name));
  return names;
}

std::unique_ptr<LogFile> CreateLogFile(RecordFiles& files, const std::string& folder,
                                       const std::vector<std::string>& names, std::string& path) {
  // With no logs, or none that has a serial, the first number tried is 1; after 41 it is 42.
  unsigned long long serial = names.empty() ? 0 : LogSerial(names.back());
  const std::string stamp = UtcStamp();
  // Another run may take the same number at the same moment: it sends this one to the next.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    ++serial;
    char number[kSerialDigits + 1];
    std::snprintf(number, sizeof number, "%010llu", serial);
    path = JoinPath(folder, std::string(kSerialPrefix) + number + "-" + stamp + std::string(kSuffix));
    if (std::unique_ptr<LogFile> log = files.CreateNew(path)) return log;
  }
  ThrowErrno(EEXIST, msg::kCannotCreate + folder);
}

void MarkUndone(LogFile& log, const UndoMark& mark) {
  std::string line = run_log::Dump(
      {{"type", "undo"}, {"time", run_log::UtcNow()}, {"removed", mark.removed}, {"kept", mark.kept}});
  // A last line cut short (a full disk, a crash) must not swallow this one.
  const std::uint64_t size = log.Size();
  // The size is tested first because size - 1 would wrap round on an empty log. The newline joins
  // the record in one append, so the cut piece becomes a line of its own.
  if (size > 0 && log.ReadAt(size - 1, 1) != "\n") line.insert(line.begin(), '\n');
  log.Append(line);
}

}  // namespace sorvel::platform
