#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/copy_host.h"
#include "engine/file_system.h"
#include "system/console.h"

namespace sorvel::cli {

/// What the command line shows of a run as it goes.
struct RunEvents {
  std::function<void(const FileResult&)> file_done;
  std::function<void(const std::u16string&)> folder_created;
  std::function<void(const std::u16string&)> info;
  std::function<void(const FailureInfo&)> error;
  /// The file being copied and its bytes done, now and then.
  std::function<void(const std::u16string&, std::uint64_t, std::uint64_t)> file_progress;
};

/// The copy run's host without a window: it yields to nothing but the stop signals, answers the
/// question for a missing destination Yes only when the command line asked for its creation
/// (never No: the copies never go into the source folder), and hands on what the run reports.
class CliRunHost final : public CopyHost {
 public:
  CliRunHost(bool create, platform::StopSignals& signals, std::int16_t& stop, FileSystem& fs, RunEvents events);

  void Yield(YieldPoint where) override;
  Answer AskQuestion(const std::u16string& text) override;
  void ShowInfo(const std::u16string& text) override;
  void FocusSelect() override {}
  void SetProgress(const Progress&) override {}
  void SetCtrlEnabled(bool) override {}
  void RefreshFileList() override {}
  void ShowFileCount() override {}
  void EnterDestinationHistory() override {}
  void ReportError(const FailureInfo& failure) override;
  void CopyingFile(const std::u16string& source) override { source_ = source; }
  void ShowFileProgress(std::uint64_t done, std::uint64_t total) override;
  void FolderCreated(const std::u16string& path) override;
  void FileDone(const FileResult& file) override;

  bool stopped() const { return stopped_; }

 private:
  bool create_;
  platform::StopSignals& signals_;
  std::int16_t& stop_;
  FileSystem& fs_;
  RunEvents events_;
  std::u16string source_;
  bool stopped_ = false;
};

}  // namespace sorvel::cli
