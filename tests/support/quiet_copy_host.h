#pragma once

#include <string>

#include "engine/run_events.h"

namespace sorvel::support {

/// A caller without a window: every event does nothing, and the question for a missing
/// destination gets one fixed answer. Drivers and tests override what they watch.
class QuietCopyHost : public RunEvents, public RunQuestions {
 public:
  explicit QuietCopyHost(Answer answer = Answer::kYes) : answer_(answer) {}

  Answer MissingDestination(const std::u16string&) override { return answer_; }

 private:
  Answer answer_;
};

}  // namespace sorvel::support
