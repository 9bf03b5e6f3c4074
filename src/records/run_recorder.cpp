/*
 * Forwards the events of a copy run to the log writer; an exception caught in Write ends the
 * logging and is reported once through the callback.
 */
#include "records/run_recorder.h"

#include <cerrno>
#include <utility>

namespace sorvel::platform {

RunRecorder::RunRecorder(std::unique_ptr<RunLogWriter> writer, std::function<void(int)> failed)
    : writer_(std::move(writer)), failed_(std::move(failed)) {}

void RunRecorder::FolderCreated(const std::u16string& path) {
  Write([&](RunLogWriter& log) { log.FolderCreated(path); });
}

void RunRecorder::FileDone(const FileResult& file) {
  Write([&](RunLogWriter& log) { log.FileDone(file); });
}

void RunRecorder::RunEnds(const CopyRunResult& result) {
  Write([&](RunLogWriter& log) { log.End(result); });
}

void RunRecorder::Gather() {
  if (writer_) writer_->Gather();
}

void RunRecorder::Flush() {
  Write([](RunLogWriter& log) { log.Flush(); });
}

std::string RunRecorder::path() const { return writer_ ? writer_->path() : std::string(); }

void RunRecorder::Write(const std::function<void(RunLogWriter&)>& write) {
  if (!writer_) return;
  try {
    write(*writer_);
  } catch (...) {
    // Taken before the reset, since destroying the writer could overwrite errno.
    const int saved_errno = errno;
    // Dropped before the callback runs: path() is already empty there, and later calls do nothing.
    writer_.reset();
    if (failed_) failed_(saved_errno);
  }
}

}  // namespace sorvel::platform
