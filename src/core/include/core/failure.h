#pragma once

#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/error_report.h"
#include "core/messages.h"

namespace sorvel {

/// A failure raised by the program's own steps, with the number the report shows.
class SorvelError : public std::runtime_error {
 public:
  SorvelError(std::int32_t number, const std::u16string& description);
  std::int32_t number() const { return number_; }
  const std::u16string& description() const { return description_; }

 private:
  std::int32_t number_;
  std::u16string description_;
};

/// Failure numbers for failures that carry no system error code.
inline constexpr std::int32_t kErrInvalidCall = 5;
inline constexpr std::int32_t kErrOutOfMemory = 7;
inline constexpr std::int32_t kErrOutOfRange = 9;
inline constexpr std::int32_t kErrInternal = 51;

/// Throws std::system_error for errno with a message naming what failed.
[[noreturn]] void ThrowErrno(int err, const std::string& what);

/// The report's values for the exception being handled (call only inside a catch block).
FailureInfo DescribeCurrentException(std::u16string_view source, int saved_errno);

/// The failure trap: runs a handler body and sends any exception to the error report.
/// Gives true when the body ran to its end.
template <class Body>
bool Trap(ErrorReporter& reporter, std::u16string_view source, Body&& body) noexcept {
  try {
    body();
    return true;
  } catch (...) {
    const int saved_errno = errno;
    try {
      reporter.ShowErrMsg(DescribeCurrentException(source, saved_errno));
    } catch (...) {
      // The reporter deals with its own failures; nothing more can be shown here.
    }
    return false;
  }
}

}  // namespace sorvel
