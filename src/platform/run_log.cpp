/*
 * Writes a copy run to disk as one JSON object a line while it goes on, and reads such logs back.
 * The RunLogWriter constructor makes the folder, trims old logs, creates the file and writes the
 * "run" line; folder and file lines follow, and End adds the totals. ReadRunLog chooses by each
 * line's "type" and rebuilds the data, so field names and the two name tables bind writer and
 * reader together. Paths go out through PutPath and come back through PathOf. MarkUndone reopens a
 * log by its path to append one more line.
 */
#include "platform/run_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <nlohmann/json.hpp>
#include <string_view>

#include "core/utf.h"
#include "platform/atomic_file.h"
#include "platform/path.h"
#include "platform/system_path.h"

namespace sorvel::platform {
namespace {

using nlohmann::json;

constexpr int kVersion = 1;
// LogNames picks files by this prefix and suffix, and the writer deletes old logs from that list,
// so files with other names in the folder stay untouched.
constexpr std::string_view kPrefix = "run-";
constexpr std::string_view kSuffix = ".jsonl";

// These texts are stored in the logs and looked up again by ValueOf: after a rename here,
// ReadRunLog would skip the file lines that carry the old text.
const std::pair<FileOutcome, const char*> kOutcomeNames[] = {
    {FileOutcome::kCopied, "copied"},           {FileOutcome::kNumbered, "numbered"},
    {FileOutcome::kHidden, "hidden"},           {FileOutcome::kNotNormal, "not_normal"},
    {FileOutcome::kNoFreeNumber, "no_free_number"}, {FileOutcome::kNameTooLong, "name_too_long"},
    {FileOutcome::kFailed, "failed"},
};

// Stored texts as well: one that is not in this table leaves LoggedRun::end empty, which reads
// like a run that never ended.
const std::pair<RunEnd, const char*> kEndNames[] = {
    {RunEnd::kNoDestination, "no_destination"}, {RunEnd::kCompleted, "completed"},
    {RunEnd::kStopped, "stopped"},              {RunEnd::kCancelled, "cancelled"},
    {RunEnd::kCreationFailed, "creation_failed"}, {RunEnd::kFailed, "failed"},
};

// A value without an entry gives "", which ValueOf cannot turn back, so a new enumerator needs its
// entry in the table.
template <class Enum, std::size_t N>
const char* NameOf(const std::pair<Enum, const char*> (&names)[N], Enum value) {
  for (const auto& [v, name] : names) {
    if (v == value) return name;
  }
  return "";
}

template <class Enum, std::size_t N>
std::optional<Enum> ValueOf(const std::pair<Enum, const char*> (&names)[N], const std::string& name) {
  for (const auto& [v, text] : names) {
    if (name == text) return v;
  }
  return std::nullopt;
}

std::string Text(const std::u16string& text) { return ToUtf8(text); }

// A path under `key` as UTF-8 text for the reader's eyes and, when its bytes on disk are not
// UTF-8 (a name from an old archive), those bytes in hex under `key` + "_bytes" for the undo.
void PutPath(json& line, const char* key, const std::u16string& path) {
  const std::string bytes = SystemBytes(path);
  // Bytes that are not UTF-8 stay in the value here, and Dump replaces them on output. The text is
  // then readable but no longer exact, hence the hex below.
  line[key] = bytes;
  if (IsValidUtf8(bytes)) return;
  std::string hex;
  for (const char c : bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    // char may be signed, and a negative value would index outside kDigits. Byte 0xE9 gives 14 and
    // 9, so "e9".
    const auto byte = static_cast<unsigned char>(c);
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  line[std::string(key) + "_bytes"] = hex;
}

// The hex form goes first, because only it keeps the exact bytes of a name that is not UTF-8. A
// key that is missing or holds no string gives an empty path.
std::u16string PathOf(const json& line, const char* key) {
  const std::string bytes_key = std::string(key) + "_bytes";
  if (line.contains(bytes_key) && line[bytes_key].is_string()) {
    const std::string hex = line[bytes_key];
    std::string bytes;
    // Takes two digits at a time and leaves out an unpaired last one: "8341" becomes the bytes
    // 0x83 and 0x41.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
      bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return TextOfSystemBytes(bytes);
  }
  return line.contains(key) && line[key].is_string() ? TextOfSystemBytes(line[key].get<std::string>())
                                                     : std::u16string();
}

// By default dump throws on invalid UTF-8, which PutPath may have stored; the replace handler
// prevents that. Indent -1 keeps the object on one line and line breaks inside strings are
// escaped, so the added "\n" is the only one, as ReadRunLog needs.
std::string Dump(const json& line) { return line.dump(-1, ' ', false, json::error_handler_t::replace) + "\n"; }

// Now in UTC, to the millisecond: "2026-12-20T08:30:00.123Z", or without separators for a name.
std::string UtcNow(bool for_name) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  ::gmtime_r(&seconds, &utc);
  char text[40];
  // For a name this gives "20261220T083000", and ".123Z" follows below. The fixed width of each
  // field makes the order of the names the order of time.
  std::strftime(text, sizeof text, for_name ? "%Y%m%dT%H%M%S" : "%Y-%m-%dT%H:%M:%S", &utc);
  char full[48];
  std::snprintf(full, sizeof full, "%s.%03dZ", text, static_cast<int>(ms));
  return full;
}

// Makes each missing level in turn: for "/a/b" the prefix is first "/a", then, when no further
// slash is found, the whole path. New levels are open to this user alone (0700).
void MakeFolders(const std::string& folder) {
  std::string made;
  for (std::size_t pos = 0; pos != std::string::npos;) {
    const std::size_t slash = folder.find('/', pos + 1);
    made = folder.substr(0, slash);
    pos = slash;
    if (made.empty() || made == "/") continue;
    // EEXIST is the usual case for upper levels, but also comes when something other than a folder
    // has the name; the stat after the loop tells these apart for the last level.
    if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) FailOn(errno, msg::kCannotCreateFolder, made);
  }
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) FailOn(ENOTDIR, msg::kNotAFolder, folder);
}

// The log files of a folder, oldest first: their names begin with their start time.
std::vector<std::string> LogNames(const std::string& folder) {
  std::vector<std::string> names;
  const DirStream dir(::opendir(folder.c_str()));
  // A folder that cannot be opened counts as one without logs.
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name(entry->d_name);
    if (name.starts_with(kPrefix) && name.ends_with(kSuffix)) names.emplace_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Checks the type first, since get would throw on text; a negative number, null or text becomes 0.
std::uint64_t Unsigned(const json& value) { return value.is_number_unsigned() ? value.get<std::uint64_t>() : 0; }

}  // namespace

std::string RunLogFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  // Only an absolute value counts, so the place of the logs does not depend on the working folder.
  // An empty variable fails the same test.
  if (state && state[0] == '/') return JoinPath(std::string(state), std::string("Sorvel/runs"));
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return JoinPath(std::string(home), std::string(".local/state/Sorvel/runs"));
  return {};
}

std::optional<CopyIdentity> IdentityAt(const std::string& path) {
  struct stat st {};
  // Any failure of lstat gives nothing, not only a missing file.
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  // Seconds are widened to 64 bits before the multiplication: 2 s and 5 ns become 2000000005.
  return CopyIdentity{.device = static_cast<std::uint64_t>(st.st_dev),
                      .inode = static_cast<std::uint64_t>(st.st_ino),
                      .size = static_cast<std::uint64_t>(st.st_size),
                      .mtime_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

RunLogWriter::RunLogWriter(const std::string& folder, std::size_t keep, const CopyRequest& request,
                           const std::vector<std::pair<std::string, std::u16string>>& settings) {
  // An empty folder is what RunLogFolder returns when neither variable serves.
  if (folder.empty()) FailOn(ENOENT, msg::kNoRunLogFolder, "$XDG_STATE_HOME, $HOME");
  MakeFolders(folder);
  std::vector<std::string> names = LogNames(folder);
  // Leaves one place for the new log: with keep 3 and five logs, room is 2 and the three oldest
  // go. A keep of 0 counts as 1. A log that cannot be removed does not stop the run.
  const std::size_t room = std::max<std::size_t>(keep, 1) - 1;
  for (std::size_t i = 0; i + room < names.size(); ++i) ::unlink(JoinPath(folder, names[i]).c_str());

  const std::string stem = std::string(kPrefix) + UtcNow(true) + "-" + std::to_string(::getpid());
  // After any log of the same millisecond, also one removed just now, so that names keep their order.
  int first = 0;
  for (const std::string& name : names) {
    // atoi stops at the dot: a name ending in "-004.jsonl" gives 4, so this run starts at 5.
    if (name.starts_with(stem + "-")) first = std::max(first, std::atoi(name.c_str() + stem.size() + 1) + 1);
  }
  for (int attempt = first; fd_.Get() < 0; ++attempt) {
    // Names sort by start time; two runs within one millisecond get the next sequence number.
    char sequence[8];
    std::snprintf(sequence, sizeof sequence, "-%03d", attempt);
    path_ = JoinPath(folder, stem + sequence + std::string(kSuffix));
    // O_EXCL makes a taken name fail instead of opening another run's log. O_APPEND puts each
    // write at the current end of the file.
    fd_.Reset(::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    // Only a taken name leads to another attempt, and 999 is the last, so the sequence keeps its
    // three digits and its sorting.
    if (fd_.Get() < 0 && (errno != EEXIST || attempt >= 999)) FailOn(errno, msg::kCannotCreate, path_);
  }
  json line = {{"type", "run"},
               {"version", kVersion},
               {"time", UtcNow(false)}};
  PutPath(line, "source", request.source_folder);
  PutPath(line, "destination", request.destination);
  json& kept = line["settings"] = json::object();
  kept["add_dir_str"] = Text(request.add_dir_str);
  kept["position"] = request.add_before ? "前" : "後";
  // A setting named like one of the two keys above replaces its value.
  for (const auto& [key, value] : settings) kept[key] = Text(value);
  WriteLine(Dump(line));
}

void RunLogWriter::WriteLine(const std::string& line) {
  // One write per line: a crash leaves whole lines, and at most a cut last one.
  std::size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = ::write(fd_.Get(), line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that returns 0 sets no errno, so EIO is reported; going on instead could loop
    // forever.
    if (n <= 0) FailOn(n < 0 ? errno : EIO, msg::kCannotWrite, path_);
    done += static_cast<std::size_t>(n);
  }
}

void RunLogWriter::FolderCreated(const std::u16string& path) {
  json line = {{"type", "folder"}};
  PutPath(line, "path", path);
  WriteLine(Dump(line));
}

void RunLogWriter::FileDone(const FileResult& file) {
  json line = {{"type", "file"},
               {"slot", file.slot},
               {"result", NameOf(kOutcomeNames, file.outcome)},
               {"number", file.number}};
  PutPath(line, "source", file.source);
  PutPath(line, "target", file.target);
  // Only for a committed copy does the target belong to this run. The identity is read from disk
  // now, so call this before anything else can change the copy. If it cannot be read, the line
  // goes out without the four fields, and undo will not remove that file.
  if (file.outcome == FileOutcome::kCopied || file.outcome == FileOutcome::kNumbered) {
    if (const std::optional<std::string> native = SystemPath(file.target)) {
      if (const std::optional<CopyIdentity> id = IdentityAt(*native)) {
        line["size"] = id->size;
        line["mtime_ns"] = id->mtime_ns;
        line["device"] = id->device;
        line["inode"] = id->inode;
      }
    }
  }
  WriteLine(Dump(line));
}

// "copied" includes the numbered copies. With ten files, six copied, two numbered and one failed,
// it is 8, and "passed_over" is 10 - 6 - 2 - 1 = 1.
void RunLogWriter::End(const CopyRunResult& result) {
  const std::size_t numbered = result.Count(FileOutcome::kNumbered);
  WriteLine(Dump({{"type", "end"},
                  {"time", UtcNow(false)},
                  {"end", NameOf(kEndNames, result.end)},
                  {"copied", result.Count(FileOutcome::kCopied) + numbered},
                  {"numbered", numbered},
                  {"passed_over", result.files.size() - result.Count(FileOutcome::kCopied) - numbered -
                                      result.Count(FileOutcome::kFailed)},
                  {"failed", result.Count(FileOutcome::kFailed)}}));
}

LoggedRun ReadRunLog(const std::string& path) {
  LoggedRun run;
  run.path = path;
  const std::optional<std::string> bytes = ReadWholeFile(path, std::string(msg::kRunLog));
  if (!bytes) FailOn(ENOENT, msg::kCannotRead, path);
  std::string_view rest(*bytes);
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    // A line without its end was cut short by a crash or a full disk.
    const json line = end == std::string_view::npos ? json(json::value_t::discarded)
                                                    : json::parse(rest.substr(0, end), nullptr, false);
    // With exceptions off, a failed parse gives a discarded value, which is no object, so cut and
    // malformed lines both end the reading here. The records read before stay in the result.
    if (!line.is_object() || !line.contains("type") || !line["type"].is_string()) {
      run.cut = true;
      break;
    }
    // A newline was found if this is reached, since a line without one has left the loop; end + 1
    // is thus within the text.
    rest.remove_prefix(end + 1);
    const std::string type = line["type"];
    const auto text = [&line](const char* key) {
      return line.contains(key) && line[key].is_string() ? FromUtf8(line[key].get<std::string>()) : std::u16string();
    };
    // A type that matches no branch is passed over, and reading goes on.
    if (type == "run") {
      run.time = text("time");
      run.source = PathOf(line, "source");
      run.destination = PathOf(line, "destination");
    } else if (type == "folder") {
      run.created_folders.push_back(PathOf(line, "path"));
    } else if (type == "file") {
      const std::optional<FileOutcome> outcome =
          ValueOf(kOutcomeNames, line.value("result", std::string()));
      // Skipped rather than kept with the default outcome, which is kCopied and would present the
      // file as a committed copy.
      if (!outcome) continue;
      LoggedFile& file = run.files.emplace_back();
      file.slot = line.value("slot", std::size_t{0});
      file.source = PathOf(line, "source");
      file.target = PathOf(line, "target");
      file.outcome = *outcome;
      file.number = line.value("number", 0);
      // FileDone writes the four identity fields together, so "inode" stands for them all.
      if (line.contains("inode")) {
        file.identity = CopyIdentity{.device = Unsigned(line["device"]),
                                     .inode = Unsigned(line["inode"]),
                                     .size = Unsigned(line["size"]),
                                     .mtime_ns = line.value("mtime_ns", std::int64_t{0})};
      }
    } else if (type == "end") {
      run.end = ValueOf(kEndNames, line.value("end", std::string()));
    } else if (type == "undo") {
      ++run.undos;
    }
  }
  return run;
}

std::vector<LoggedRun> ReadRunLogs(const std::string& folder) {
  std::vector<LoggedRun> runs;
  for (const std::string& name : LogNames(folder)) {
    try {
      runs.push_back(ReadRunLog(JoinPath(folder, name)));
    } catch (const std::system_error&) {
      // Removed meanwhile, or unreadable: the other logs still serve.
    }
  }
  return runs;
}

void MarkUndone(const std::string& path) {
  // Without O_CREAT, a log removed meanwhile makes this fail instead of leaving a new file that
  // holds only an undo line.
  const Fd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
  if (fd.Get() < 0) FailOn(errno, msg::kCannotWrite, path);
  const std::string line = Dump({{"type", "undo"}, {"time", UtcNow(false)}});
  if (::write(fd.Get(), line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
    FailOn(errno, msg::kCannotWrite, path);
  }
}

}  // namespace sorvel::platform
