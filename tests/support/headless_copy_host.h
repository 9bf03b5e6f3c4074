#pragma once

#include <ostream>
#include <string>

#include "engine/copy_host.h"

namespace sorvel::support {

/// A copy host without a window: it yields to nothing, answers the question with Cancel and
/// writes each message ("info TEXT") and failure ("error NUMBER DESCRIPTION") as lines to `out`.
class HeadlessCopyHost : public CopyHost {
 public:
  explicit HeadlessCopyHost(std::ostream& out) : out_(out) {}

  void Yield(YieldPoint) override {}
  Answer AskQuestion(const std::u16string&) override { return Answer::kCancel; }
  void ShowInfo(const std::u16string& text) override;
  void FocusSelect() override {}
  void SetProgress(const Progress&) override {}
  void SetCtrlEnabled(bool) override {}
  void RefreshFileList() override {}
  void ShowFileCount() override {}
  void EnterDestinationHistory() override {}
  void ReportError(const FailureInfo& failure) override;

  /// True once the run has taken the failure path.
  bool failed() const { return failed_; }

 private:
  std::ostream& out_;
  bool failed_ = false;
};

/// Copies every name of the source folder, in sorted order and with no added string, into the
/// destination with the real copy run. Gives false when the run took the failure path.
/// `flush`: false leaves out the end-of-run flush, to measure what it costs.
bool CopyFolderHeadless(const std::string& source, const std::string& destination, std::ostream& out,
                        bool flush = true);

}  // namespace sorvel::support
