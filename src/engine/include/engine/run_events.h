#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace sorvel {

struct CopyRequest;
struct CopyRunResult;
struct FileResult;

/// The points at which the copy run hands control to its caller's event queue.
enum class YieldPoint {
  kSlotStart,      ///< start of every slot, then the stop test
  kNumberTaken,    ///< after each numbered name found taken
  kAfterSearch,    ///< after the numbered-name search, then the stop test
  kSlotEnd,        ///< first yield at the end of a slot, then the stop test
  kSlotEndAgain,   ///< second yield at the end of a slot
  kEndSequence,    ///< the three yields of the window's end sequence; the run itself makes none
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

/// What the copy run tells its caller, in the order it happens. Every event does nothing unless
/// overridden, so a caller watches only what it needs.
class RunEvents {
 public:
  virtual ~RunEvents() = default;
  /// The run begins, after the destination was found given: the caller locks its inputs.
  virtual void RunBegins(const CopyRequest& /*request*/) {}
  /// A checkpoint: pending events may run, and a stop request set meanwhile is seen after it.
  virtual void Yield(YieldPoint /*where*/) {}
  virtual void ProgressChanged(const Progress& /*progress*/) {}
  /// The copy of the file at `source` begins; its bytes follow.
  virtual void FileStarted(const std::u16string& /*source*/) {}
  /// Bytes done of the file being copied, given just before each inside-file yield.
  virtual void FileBytes(std::uint64_t /*done*/, std::uint64_t /*total*/) {}
  /// One captured name's outcome, as soon as it is known (a copy is then committed).
  virtual void FileDone(const FileResult& /*file*/) {}
  /// The run created the destination folder.
  virtual void FolderCreated(const std::u16string& /*path*/) {}
  /// The run has ended, by whatever path, and its copies are flushed; the last event of a run.
  virtual void RunEnds(const CopyRunResult& /*result*/) {}
};

/// Passes every event to each of its listeners, in the order they were added.
class RunEventsFanOut : public RunEvents {
 public:
  RunEventsFanOut() = default;
  RunEventsFanOut(std::initializer_list<RunEvents*> listeners) : listeners_(listeners) {}
  void Add(RunEvents& listener) { listeners_.push_back(&listener); }

  void RunBegins(const CopyRequest& request) override;
  void Yield(YieldPoint where) override;
  void ProgressChanged(const Progress& progress) override;
  void FileStarted(const std::u16string& source) override;
  void FileBytes(std::uint64_t done, std::uint64_t total) override;
  void FileDone(const FileResult& file) override;
  void FolderCreated(const std::u16string& path) override;
  void RunEnds(const CopyRunResult& result) override;

 private:
  std::vector<RunEvents*> listeners_;
};

/// What the copy run asks its caller.
class RunQuestions {
 public:
  virtual ~RunQuestions() = default;
  /// The destination folder does not exist: Yes creates it (one level), No copies this file into
  /// the source folder, Cancel ends the run. Without a user to ask the answer is Cancel, so
  /// nothing is created and nothing is copied.
  virtual Answer MissingDestination(const std::u16string& destination);
};

}  // namespace sorvel
