#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/run_events.h"
#include "records/run_log.h"

namespace sorvel::platform {

/// Records a run in its log, attached to the run's events beside its caller's own handling.
/// A write that fails leaves the log; the run goes on without it.
class RunRecorder : public RunEvents {
 public:
  /// `failed` runs inside the catch block of a failed write, with the errno the failure left.
  explicit RunRecorder(std::unique_ptr<RunLogWriter> writer, std::function<void(int saved_errno)> failed = {});

  void FolderCreated(const std::u16string& path) override;
  void FileDone(const FileResult& file) override;
  void RunEnds(const CopyRunResult& result) override;
  /// The files' lines wait to be written together (RunLogWriter::Gather), until Flush.
  void Gather();
  /// Writes the files' lines that wait to be written together (RunLogWriter::Flush).
  void Flush();

  /// The log's path; empty without a log, or once a write failed.
  std::string path() const;

 private:
  void Write(const std::function<void(RunLogWriter&)>& write);

  std::unique_ptr<RunLogWriter> writer_;
  std::function<void(int)> failed_;
};

}  // namespace sorvel::platform
