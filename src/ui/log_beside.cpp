#include "ui/log_beside.h"

#include <chrono>
#include <utility>

namespace sorvel::ui {

namespace {

// The longest a line handed over waits before the thread writes it.
constexpr auto kLookEvery = std::chrono::milliseconds(4);

}  // namespace

LogBeside::LogBeside(RunEvents& log, std::function<void()> written)
    : log_(log), written_batch_(std::move(written)), thread_([this] { Work(); }) {}

LogBeside::~LogBeside() {
  {
    const std::lock_guard lock(mutex_);
    ending_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void LogBeside::FolderCreated(const std::u16string& path) { Hand(path); }

void LogBeside::FileDone(const FileResult& file) { Hand(file); }

void LogBeside::RunEnds(const CopyRunResult& result) {
  Drain();
  log_.RunEnds(result);
}

void LogBeside::Drain() {
  std::unique_lock lock(mutex_);
  if (lines_.empty() && !writing_) return;
  wake_.notify_one();
  written_.wait(lock, [this] { return lines_.empty() && !writing_; });
}

void LogBeside::Hand(Line line) {
  bool wake = false;
  {
    const std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
    wake = lines_.size() >= kWakeAt;
  }
  // Waking the thread for each line would cost a system call a file.
  if (wake) wake_.notify_one();
}

void LogBeside::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait_for(lock, kLookEvery, [this] { return !lines_.empty() || ending_; });
    if (lines_.empty()) {
      if (ending_) return;
      continue;
    }
    std::deque<Line> batch;
    batch.swap(lines_);
    writing_ = true;
    lock.unlock();
    for (const Line& line : batch) {
      if (const auto* file = std::get_if<FileResult>(&line)) {
        log_.FileDone(*file);
      } else {
        log_.FolderCreated(std::get<std::u16string>(line));
      }
    }
    if (written_batch_) written_batch_();
    lock.lock();
    writing_ = false;
    if (lines_.empty()) written_.notify_all();
  }
}

}  // namespace sorvel::ui
