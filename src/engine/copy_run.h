#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error_report.h"
#include "core/program_state.h"

namespace sorvel {

/// The points at which the copy run hands control to the window's event queue.
enum class YieldPoint {
  kSlotStart,      ///< start of every slot, then the stop test
  kNumberTaken,    ///< after each numbered name found taken
  kAfterSearch,    ///< after the numbered-name search, then the stop test
  kSlotEnd,        ///< first yield at the end of a slot, then the stop test
  kSlotEndAgain,   ///< second yield at the end of a slot
  kEndSequence,    ///< the three yields of the end sequence
  kInsideFile,     ///< while one file is being copied; a stop waits for the file's end
};

enum class Answer { kYes, kNo, kCancel };

/// The progress bar's real-valued properties.
struct Progress {
  double min = 0;
  double max = 0;
  double value = 0;
  bool operator==(const Progress&) const = default;
};

/// What the copy run asks of the window.
class CopyHost {
 public:
  virtual ~CopyHost() = default;
  /// Lets pending events run; a Stop click sets the state's va_int_Stop to -1 meanwhile.
  virtual void Yield(YieldPoint where) = 0;
  /// The question for a missing destination (Yes, No, Cancel and Help; Yes the default).
  virtual Answer AskQuestion(const std::u16string& text) = 0;
  /// An information box with OK and Help, titled with the application's title.
  virtual void ShowInfo(const std::u16string& text) = 0;
  /// The empty-destination case: the focus goes to the destination box, then to Select.
  virtual void FocusSelect() = 0;
  virtual void SetProgress(const Progress& progress) = 0;
  virtual void SetCtrlEnabled(bool enabled) = 0;
  virtual void RefreshFileList() = 0;
  virtual void ShowFileCount() = 0;
  /// The destination box's LostFocus handling: enters the destination into its history.
  virtual void EnterDestinationHistory() = 0;
  virtual void ReportError(const FailureInfo& failure) = 0;
  /// Bytes done of the file being copied, given just before each inside-file yield.
  virtual void ShowFileProgress(std::uint64_t /*done*/, std::uint64_t /*total*/) {}
};

/// Bytes done of the file being copied, and its size.
using CopyProgressFn = std::function<void(std::uint64_t done, std::uint64_t total)>;

/// Takes one name of a folder listing.
using NameFn = std::function<void(std::u16string_view name)>;

/// The file operations of the run; the platform layer implements them on the real file system.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  /// True when the folder exists (a root and a trailing separator included).
  virtual bool FolderExists(const std::u16string& path) = 0;
  /// A regular file (links followed), not hidden, not a device, pipe or socket.
  virtual bool IsNormalFile(const std::u16string& path) = 0;
  /// True when anything at all stands under the name (a dangling link included).
  virtual bool NameTaken(const std::u16string& path) = 0;
  /// Calls `each` with every name in the folder, hidden ones included, in no set order.
  /// Gives false when the folder could not be listed to its end.
  virtual bool ListNames(const std::u16string& folder, const NameFn& each) = 0;
  /// Creates one folder level; an existing folder counts as success. Throws on failure.
  virtual void CreateFolder(const std::u16string& path) = 0;
  enum class CopyResult { kCopied, kNameTaken };
  /// Copies a file to a new name, never replacing anything and never leaving a partial file.
  /// Gives kNameTaken when the name was taken at the commit. Throws on any other failure.
  virtual CopyResult CopyNewFile(const std::u16string& from, const std::u16string& to,
                                 const CopyProgressFn& progress) = 0;
  /// The sources the run will copy next into `folder`, in order, so that their copies may be
  /// prepared ahead; each copy still happens only through CopyNewFile. Replaces the last plan.
  virtual void PlanCopies(const std::vector<std::u16string>& /*sources*/, const std::u16string& /*folder*/) {}
  /// The run needs nothing of its plan any more.
  virtual void EndPlan() {}
  /// Makes the copies committed since the last call durable, with one flush of each file system
  /// written (no per-file sync); the run calls it once before it reports its end. Throws on failure.
  virtual void Flush() {}
  /// Asks for the copying to stop soon; may be called from any thread or from inside a yield. The
  /// file being copied is dropped (nothing of it is left under any name) and CopyNewFile throws
  /// ECANCELED until the run's EndPlan.
  virtual void Cancel() {}
};

struct CopyRunOptions {
  bool add_before = true;            ///< "前" selected: the string goes before the base name
  std::u16string delimiter = u"/";   ///< the platform's path separator
};

/// The copy run of the Start button.
void CopyRun(ProgramState& state, const CopyRunOptions& options, CopyHost& host, FileSystem& fs);

}  // namespace sorvel
