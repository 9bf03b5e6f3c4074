#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "copying/folder_id.h"
#include "engine/copy_run.h"
#include "records/record_files.h"

namespace sorvel::platform {

/// The folder of the run logs: $XDG_STATE_HOME/Sorvel/runs, else ~/.local/state/Sorvel/runs;
/// on Windows Sorvel\logs in %LOCALAPPDATA%, else in the local application-data known folder.
/// Empty when neither names a folder.
std::string RunLogFolder();

/// The log files of a folder in the order the runs began, oldest first: by the serial number
/// in their names, whatever the clock said; logs of older versions, named by time, come first.
std::vector<std::string> LogNames(RecordFiles& files, const std::string& folder);

/// The serial number in a log's file name, which orders the runs; 0 for a log of an older
/// version, named by its time alone.
unsigned long long LogSerial(std::string_view log_name);

/// One run's log, one JSON object a line, written while the run goes on:
///   {"type":"run","version":2,"time":…,"source":…,"destination":…,"source_id":{…},
///    "destination_id":{…},"settings":{…},"options":{"subfolders":…,"verify":…,"skip_same":…}}
///   {"type":"folder","path":…,"id":{…}}  the run created the destination
///   {"type":"file","slot":…,"source":…,"target":…,"result":…,"number":…,
///    "size":…,"mtime_ns":…,"ctime_ns":…,"btime_ns":…,"device":…,"inode":…,"hash":…,"error":…}
///    (the stamp for committed copies, read from the copy itself; "btime_ns" where the file
///    system keeps it, "hash" where inode numbers do not last; "error" for a failed file)
///   {"type":"end","time":…,"end":…,"copied":…,"numbered":…,"passed_over":…,"failed":…}
///   {"type":"undo","time":…,"removed":…,"kept":…}  appended by each undo of the run
/// Paths are absolute and UTF-8; a path whose bytes on disk are not UTF-8 also has them in hex
/// under its key followed by "_bytes" ("target_bytes"). Each line is written whole as soon as
/// its step is done, so a crash leaves every line before; once Gather is called, the lines of
/// files wait to be written several at once (Flush, or kBatchBytes of them), and a crash leaves
/// whole lines, all but the last few files' at most. Every line is written before the end line.
/// The writer holds the log locked (flock) while its run goes on.
class RunLogWriter {
 public:
  /// Starts the log of a run in `folder` (made when missing), first removing the oldest logs so
  /// that at most `keep` remain with this one. Throws std::system_error on failure.
  RunLogWriter(const std::string& folder, std::size_t keep, const CopyRequest& request,
               const std::vector<std::pair<std::string, std::u16string>>& settings)
      : RunLogWriter(SystemRecordFiles(), folder, keep, request, settings) {}
  RunLogWriter(RecordFiles& files, const std::string& folder, std::size_t keep, const CopyRequest& request,
               const std::vector<std::pair<std::string, std::u16string>>& settings);
  ~RunLogWriter();
  RunLogWriter(const RunLogWriter&) = delete;
  RunLogWriter& operator=(const RunLogWriter&) = delete;

  void FolderCreated(const std::u16string& path);
  void FileDone(const FileResult& file);
  void End(const CopyRunResult& result);
  /// From now on the lines of files wait for Flush, or for kBatchBytes of them.
  void Gather() { gathering_ = true; }
  /// Writes the lines of files that wait, whole, in one write.
  void Flush();
  const std::string& path() const { return path_; }

  /// The most bytes of files' lines that wait to be written together.
  static constexpr std::size_t kBatchBytes = 16 * 1024;

 private:
  void WriteLine(const std::string& line);
  /// A path of the request as the log keeps it: from the folder the run was started in.
  std::u16string Absolute(const std::u16string& path) const;

  RecordFiles& files_;
  std::string path_;
  std::u16string cwd_;            ///< relative paths of the request are logged from here
  std::unique_ptr<LogFile> log_;  ///< open for appending, and locked while the run goes on
  std::string pending_;           ///< whole lines of files not written yet
  bool gathering_ = false;
};

/// The naming settings a run's log records beside its request: separator, head and foot texts,
/// the counts as their boxes hold them, and the replacement pairs in use.
std::vector<std::pair<std::string, std::u16string>> LoggedSettings(const NamingSettings& naming);

/// One committed copy, or a file the run passed over or failed on, as its log tells it.
struct LoggedFile {
  std::size_t slot = 0;
  std::u16string source;
  std::u16string target;
  FileOutcome outcome = FileOutcome::kCopied;
  int number = 0;
  std::optional<CopyStamp> stamp;  ///< for committed copies
  std::u16string error;            ///< for a failed file
};

/// A folder the run created.
struct LoggedFolder {
  std::u16string path;
  std::optional<FolderId> id;
};

/// One run, as far as its log could be read.
struct LoggedRun {
  std::string path;           ///< of its log file
  int version = 0;
  std::u16string time;        ///< when it started, UTC, ISO 8601
  std::u16string source;
  std::u16string destination;
  std::optional<FolderId> source_id;
  std::optional<FolderId> destination_id;
  std::vector<LoggedFile> files;  ///< empty in a listing (ListRunLogs)
  std::vector<LoggedFolder> created_folders;
  std::optional<RunEnd> end;  ///< nothing when the run never ended (a crash, a full disk)
  std::size_t copies = 0;     ///< copies committed, from the end line or counted
  int undos = 0;              ///< undo lines appended since
  bool cut = false;           ///< a line could not be read; what came before it is here
  bool in_use = false;        ///< its run still goes on, or an undo of it does
};

/// How a logged run stands, as the lists of runs show it: "完了", "中止", "エラー", "取り消し",
/// "途中で終了" (with "(記録が不完全)" when its log was cut), "実行中", "元に戻し済み".
std::u16string RunStateText(const LoggedRun& run);

/// The run of one log file, which must be this user's own. Reading stops at the first line that
/// is not a whole record. Throws std::system_error when the file cannot be read or is not ours.
LoggedRun ReadRunLog(RecordFiles& files, const std::string& path);
inline LoggedRun ReadRunLog(const std::string& path) { return ReadRunLog(SystemRecordFiles(), path); }

/// Every run logged in `folder`, oldest first, each read only as far as a list needs (its first
/// line and its last lines, no files); logs that cannot be read, or are not ours, are left out.
/// Throws std::system_error when the folder is not this user's alone.
std::vector<LoggedRun> ListRunLogs(RecordFiles& files, const std::string& folder);
inline std::vector<LoggedRun> ListRunLogs(const std::string& folder) { return ListRunLogs(SystemRecordFiles(), folder); }

/// What one undo did, as its line in the log records it.
struct UndoMark {
  std::size_t removed = 0;
  std::size_t kept = 0;
};

}  // namespace sorvel::platform
