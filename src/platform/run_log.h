#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/copy_run.h"
#include "platform/posix.h"

namespace sorvel::platform {

/// The folder of the run logs: $XDG_STATE_HOME/Sorvel/runs, else ~/.local/state/Sorvel/runs.
/// Empty when neither variable names a folder.
std::string RunLogFolder();

/// Where a committed copy stood when the run made it, to tell it from anything put there since.
struct CopyIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t mtime_ns = 0;
  bool operator==(const CopyIdentity&) const = default;
};

/// The identity of what stands at `path` now (links not followed), or nothing.
std::optional<CopyIdentity> IdentityAt(const std::string& path);

/// One run's log, one JSON object a line, written while the run goes on:
///   {"type":"run","version":1,"time":…,"source":…,"destination":…,"settings":{…}}
///   {"type":"folder","path":…}  the run created the destination
///   {"type":"file","slot":…,"source":…,"target":…,"result":…,"number":…,
///    "size":…,"mtime_ns":…,"device":…,"inode":…}  (the last four for committed copies)
///   {"type":"end","time":…,"end":…,"copied":…,"numbered":…,"passed_over":…,"failed":…}
///   {"type":"undo","time":…}  appended by each undo of the run
/// Paths are UTF-8; a path whose bytes on disk are not UTF-8 also has them in hex under its key
/// followed by "_bytes" ("target_bytes"). Each line is written whole as soon as its step is done,
/// so a crash leaves every line before.
class RunLogWriter {
 public:
  /// Starts the log of a run in `folder` (made when missing), first removing the oldest logs so
  /// that at most `keep` remain with this one. Throws std::system_error on failure.
  RunLogWriter(const std::string& folder, std::size_t keep, const CopyRequest& request,
               const std::vector<std::pair<std::string, std::u16string>>& settings);

  void FolderCreated(const std::u16string& path);
  void FileDone(const FileResult& file);
  void End(const CopyRunResult& result);
  const std::string& path() const { return path_; }

 private:
  void WriteLine(const std::string& line);

  std::string path_;
  Fd fd_;
};

/// One committed copy, or a file the run passed over, as its log tells it.
struct LoggedFile {
  std::size_t slot = 0;
  std::u16string source;
  std::u16string target;
  FileOutcome outcome = FileOutcome::kCopied;
  int number = 0;
  std::optional<CopyIdentity> identity;  ///< for committed copies
};

/// One run, as far as its log could be read.
struct LoggedRun {
  std::string path;           ///< of its log file
  std::u16string time;        ///< when it started, UTC, ISO 8601
  std::u16string source;
  std::u16string destination;
  std::vector<LoggedFile> files;
  std::vector<std::u16string> created_folders;
  std::optional<RunEnd> end;  ///< nothing when the run never ended (a crash)
  int undos = 0;              ///< undo lines appended since
  bool cut = false;           ///< a line could not be read; what came before it is here
};

/// The run of one log file. Reading stops at the first line that is not a whole record.
/// Throws std::system_error when the file cannot be read.
LoggedRun ReadRunLog(const std::string& path);

/// Every run logged in `folder`, oldest first; logs that cannot be read are left out.
std::vector<LoggedRun> ReadRunLogs(const std::string& folder);

/// Appends the undo line to a run's log.
void MarkUndone(const std::string& path);

}  // namespace sorvel::platform
