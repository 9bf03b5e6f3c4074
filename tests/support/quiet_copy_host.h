#pragma once

#include <string>

#include "engine/copy_host.h"

namespace sorvel::support {

/// A copy host without a window: it yields to nothing, shows nothing and answers the question for
/// a missing destination with one fixed answer. Drivers and tests override what they watch.
class QuietCopyHost : public CopyHost {
 public:
  explicit QuietCopyHost(Answer answer = Answer::kYes) : answer_(answer) {}

  void Yield(YieldPoint) override {}
  Answer AskQuestion(const std::u16string&) override { return answer_; }
  void ShowInfo(const std::u16string&) override {}
  void FocusSelect() override {}
  void SetProgress(const Progress&) override {}
  void SetCtrlEnabled(bool) override {}
  void RefreshFileList() override {}
  void ShowFileCount() override {}
  void EnterDestinationHistory() override {}
  void ReportError(const FailureInfo&) override {}

 private:
  Answer answer_;
};

}  // namespace sorvel::support
