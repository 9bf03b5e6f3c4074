#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/error_report.h"
#include "core/options.h"
#include "core/program_state.h"
#include "engine/add_dir_str.h"
#include "engine/file_system.h"
#include "engine/run_events.h"

namespace sorvel {

/// What a copy run works on, taken when Start is pressed. Nothing in it changes while the run
/// goes on: Start is hidden and the inputs it was taken from are locked.
struct CopyRequest {
  std::u16string source_folder;       ///< va_str_Path
  std::vector<std::u16string> files;  ///< va_ary_Files: slot 0 empty, then the captured names
  std::u16string destination;         ///< va_str_DirTo
  std::u16string add_dir_str;         ///< va_str_AddDirStr
  bool add_before = true;             ///< "前" selected: the string goes before the base name
  std::u16string delimiter = u"/";    ///< the platform's path separator

  // The options of the "オプション" menu; with every one off the run is the Start button's as
  // the window has always had it.
  /// Subfolders included: the captured names are paths below the source folder ("2003/a.jpg"),
  /// and each file's added directory string is built from these inputs with the file's own
  /// folder as the path. Without them every file takes add_dir_str.
  std::optional<AddDirInputs> naming_by_folder{};
  /// Each copy is read back from the storage and compared with its source; one that differs is
  /// removed and the run takes the failure path. The progress bar counts the check as a step.
  bool verify = false;
  /// A file is not copied when its plain name or one of its numbered names holds the same bytes.
  bool skip_same = false;
  bool operator==(const CopyRequest&) const = default;
};

/// The failure number of a copy whose check found other bytes than its source's (a device I/O
/// error).
inline constexpr std::int32_t kErrCopyMismatch = 57;

/// What becomes of one captured name: the plan's forecast, the run's outcome, the log's record.
enum class FileOutcome {
  kCopied,        ///< copied under its plain name
  kNumbered,      ///< copied under a numbered name
  kHidden,        ///< passed over: the source is hidden
  kNotNormal,     ///< passed over: the source is gone, a folder or a special file
  kNoFreeNumber,  ///< not copied: the name and all its numbered names are taken
  kNameTooLong,   ///< not copied: the name it needs is longer than the destination allows
  kAlreadyThere,  ///< not copied: its plain or a numbered name holds the same bytes (target)
  kFailed,        ///< the run took the failure path at this file
};

/// True for the outcomes that leave a copy under a name of its own: plain or numbered.
constexpr bool IsCommitted(FileOutcome outcome) {
  return outcome == FileOutcome::kCopied || outcome == FileOutcome::kNumbered;
}

/// One captured name's part in a run.
struct FileResult {
  std::size_t slot = 0;
  std::u16string name;    ///< as captured
  std::u16string source;  ///< the source path
  std::u16string target;  ///< the path of the copy, else of the name that would have served
  FileOutcome outcome = FileOutcome::kCopied;
  int number = 0;         ///< the number of a numbered name, else 0
  std::optional<CopyStamp> stamp;  ///< of a committed copy, from the copy itself
  std::u16string error;   ///< of a file the run failed on: the failure's description
  bool operator==(const FileResult&) const = default;
};

/// How a run ended.
enum class RunEnd {
  kNoDestination,   ///< no destination given: only the message, nothing locked
  kCompleted,       ///< every slot was walked
  kStopped,         ///< a stop request left the loop
  kCancelled,       ///< the question for a missing destination was not answered Yes or No
  kCreationFailed,  ///< the destination still did not exist after its creation
  kFailed,          ///< the failure path
};

/// What one run did, in the order of the captured names; empty slots have no entry.
struct CopyRunResult {
  RunEnd end = RunEnd::kCompleted;
  std::vector<FileResult> files;
  std::u16string created_folder;       ///< the destination, when the run created it
  std::optional<FailureInfo> failure;  ///< what the failure path reported

  /// How many files had this outcome.
  std::size_t Count(FileOutcome outcome) const;
};

/// The request a press of Start takes: the captured names, folders and added directory string of
/// the program state, the position of the naming settings, and the options; `delimiter` is the
/// platform's path separator. With subfolders included, each folder's added directory string is
/// built from the naming settings.
CopyRequest MakeCopyRequest(const ProgramState& state, const NamingSettings& naming, const Options& options,
                            const std::u16string& delimiter);

/// The copy run of the Start button. `stop` is the state's va_int_Stop, which a Stop click sets
/// to -1 during a yield. The run tells `events` what it does and shows nothing itself; a failure
/// ends it with the failure in the result, without a source: that is the caller's to give.
CopyRunResult CopyRun(const CopyRequest& request, std::int16_t& stop, RunEvents& events, RunQuestions& questions,
                      FileSystem& fs);

}  // namespace sorvel
