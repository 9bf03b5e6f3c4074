/*
 * Passes a run's log events to another log on a separate thread, so the run doesn't wait for each
 * line to be written. Calls copy their strings into a shared batch under the mutex; the thread
 * swaps that batch for its own empty one and writes the lines in order with the lock released. The
 * end of the run first waits until the thread has caught up.
 */
#include "ui/log_beside.h"

#include <chrono>
#include <utility>

namespace sorvel::ui {

namespace {

// The longest a line handed over waits before the thread writes it.
constexpr auto kLookEvery = std::chrono::milliseconds(4);

}  // namespace

// The thread may enter Work() at once, so the members it uses must be initialised before thread_.
LogBeside::LogBeside(RunEvents& log, std::function<void()> written)
    : log_(log), written_batch_(std::move(written)), thread_([this] { Work(); }) {}

// Lines still waiting are written before the join returns, because Work() checks ending_ only once
// the batch is empty.
LogBeside::~LogBeside() {
  {
    const std::lock_guard lock(mutex_);
    ending_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

// Offsets stay valid when the text's buffer grows: two characters put after five give {5, 2}.
LogBeside::Span LogBeside::Batch::Put(std::u16string_view part) {
  const Span span{text.size(), part.size()};
  text.append(part);
  return span;
}

void LogBeside::FolderCreated(const std::u16string& path) {
  std::unique_lock lock(mutex_);
  Line& line = handed_.lines.emplace_back();
  line.folder = true;
  line.source = handed_.Put(path);
  Handed(lock);
}

void LogBeside::FileDone(const FileResult& file) {
  std::unique_lock lock(mutex_);
  Line& line = handed_.lines.emplace_back();
  line.slot = file.slot;
  line.outcome = file.outcome;
  line.number = file.number;
  line.stamp = file.stamp;
  line.name = handed_.Put(file.name);
  line.source = handed_.Put(file.source);
  line.target = handed_.Put(file.target);
  line.error = handed_.Put(file.error);
  Handed(lock);
}

void LogBeside::RunEnds(const CopyRunResult& result) {
  Drain();
  log_.RunEnds(result);
}

// An empty batch isn't enough, since the swap empties it before its lines are written; writing_
// covers that gap.
void LogBeside::Drain() {
  std::unique_lock lock(mutex_);
  if (handed_.lines.empty() && !writing_) return;
  wake_.notify_one();
  written_.wait(lock, [this] { return handed_.lines.empty() && !writing_; });
}

void LogBeside::Handed(std::unique_lock<std::mutex>& lock) {
  const bool wake = handed_.lines.size() >= kWakeAt;
  lock.unlock();
  // Waking the thread for each line would cost a system call a file.
  if (wake) wake_.notify_one();
}

void LogBeside::Work() {
  Batch batch;
  FileResult file;  // its strings keep their buffers from line to line
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait_for(lock, kLookEvery, [this] { return !handed_.lines.empty() || ending_; });
    if (handed_.lines.empty()) {
      if (ending_) return;
      continue;
    }
    // The run fills the buffers this batch leaves, already grown.
    std::swap(batch, handed_);
    writing_ = true;
    lock.unlock();
    for (const Line& line : batch.lines) {
      if (line.folder) {
        log_.FolderCreated(std::u16string(batch.Part(line.source)));
        continue;
      }
      file.slot = line.slot;
      file.outcome = line.outcome;
      file.number = line.number;
      file.stamp = line.stamp;
      file.name.assign(batch.Part(line.name));
      file.source.assign(batch.Part(line.source));
      file.target.assign(batch.Part(line.target));
      file.error.assign(batch.Part(line.error));
      log_.FileDone(file);
    }
    batch.clear();
    // Called without the lock and before writing_ drops, so Drain() returns after it has run.
    if (written_batch_) written_batch_();
    lock.lock();
    writing_ = false;
    if (handed_.lines.empty()) written_.notify_all();
  }
}

}  // namespace sorvel::ui
