#pragma once

#include <cstdint>
#include <string>

namespace sorvel {

/// What a failure trap hands to the error report.
struct FailureInfo {
  std::int32_t number = 0;
  std::u16string source;
  std::u16string description;
  std::u16string last_error;  ///< the last system error code as decimal text
};

/// The eight lines of the error report, each ended by CR LF.
std::u16string ErrMsgText(std::int32_t number, const std::u16string& source,
                          const std::u16string& description, const std::u16string& last_error);

/// Shows the error report; the window layer provides the box.
class ErrorReporter {
 public:
  virtual ~ErrorReporter() = default;
  virtual void ShowErrMsg(std::int32_t number, const std::u16string& source,
                          const std::u16string& description, const std::u16string& last_error) = 0;
  void ShowErrMsg(const FailureInfo& f) { ShowErrMsg(f.number, f.source, f.description, f.last_error); }
};

}  // namespace sorvel
