#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/copy_run.h"
#include "engine/run_events.h"

namespace sorvel::ui {

/// Writes a run's log lines on a thread of its own, in the order the run tells them: handing a
/// file's line over costs the window's thread a lock and a copy of its texts into a buffer that
/// is used again, where building and writing it cost a third of what copying a small file does.
/// The run's end waits for every line, then is told on the caller's thread. Failures are the
/// log's own business (it reports them through its own callback).
class LogBeside : public RunEvents {
 public:
  /// `written`, when given, runs on the thread after each batch of lines handed to the log.
  explicit LogBeside(RunEvents& log, std::function<void()> written = {});
  ~LogBeside() override;
  LogBeside(const LogBeside&) = delete;
  LogBeside& operator=(const LogBeside&) = delete;

  void FolderCreated(const std::u16string& path) override;
  void FileDone(const FileResult& file) override;
  void RunEnds(const CopyRunResult& result) override;

  /// Returns once every line handed over has been written.
  void Drain();

  /// Lines handed over that wake the thread at once; fewer wait for its next look.
  static constexpr std::size_t kWakeAt = 64;

 private:
  // A part of a batch's text.
  struct Span {
    std::size_t at = 0;
    std::size_t size = 0;
  };
  // One line: a file, or a folder the run created (its path in `source`).
  struct Line {
    bool folder = false;
    std::size_t slot = 0;
    FileOutcome outcome = FileOutcome::kCopied;
    int number = 0;
    std::optional<CopyStamp> stamp;
    Span name, source, target, error;
  };
  // Lines with their texts packed one after another: once its buffers have grown, a batch takes
  // no allocation a line, and the thread hands them back to be filled again.
  struct Batch {
    std::u16string text;
    std::vector<Line> lines;
    Span Put(std::u16string_view part);
    std::u16string_view Part(const Span& span) const { return std::u16string_view(text).substr(span.at, span.size); }
    void clear() {
      text.clear();
      lines.clear();
    }
  };

  void Handed(std::unique_lock<std::mutex>& lock);
  void Work();

  RunEvents& log_;
  std::function<void()> written_batch_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable written_;
  Batch handed_;  ///< lines handed over, not yet taken by the thread
  bool writing_ = false;
  bool ending_ = false;
  std::thread thread_;  // last: it starts once the rest is there
};

}  // namespace sorvel::ui
