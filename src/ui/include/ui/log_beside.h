#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <variant>

#include "engine/copy_run.h"
#include "engine/run_events.h"

namespace sorvel::ui {

/// Writes a run's log lines on a thread of its own, in the order the run tells them: handing a
/// file's line over costs the window's thread a lock, where building and writing it cost a third
/// of what copying a small file does. The run's end waits for every line, then is told on the
/// caller's thread. Failures are the log's own business (it reports them through its own callback).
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
  using Line = std::variant<FileResult, std::u16string>;  // a file, or a folder the run created

  void Hand(Line line);
  void Work();

  RunEvents& log_;
  std::function<void()> written_batch_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable written_;
  std::deque<Line> lines_;
  bool writing_ = false;
  bool ending_ = false;
  std::thread thread_;  // last: it starts once the rest is there
};

}  // namespace sorvel::ui
