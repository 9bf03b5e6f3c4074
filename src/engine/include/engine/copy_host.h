#pragma once

#include <cstdint>
#include <string>

#include "core/error_report.h"

namespace sorvel {

struct FileResult;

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
  /// Lets pending events run; a Stop click sets the run's stop flag to -1 meanwhile.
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
  /// The copy of the file at `source` begins; its progress follows.
  virtual void CopyingFile(const std::u16string& /*source*/) {}
  /// Bytes done of the file being copied, given just before each inside-file yield.
  virtual void ShowFileProgress(std::uint64_t /*done*/, std::uint64_t /*total*/) {}
  /// The run created the destination folder.
  virtual void FolderCreated(const std::u16string& /*path*/) {}
  /// One captured name's outcome, as soon as it is known (a copy is then committed).
  virtual void FileDone(const FileResult& /*file*/) {}
};

}  // namespace sorvel
