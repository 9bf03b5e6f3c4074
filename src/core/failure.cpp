/*
 * Raises failures and turns a caught one into report values, throwing it again so that its type
 * picks the number and texts.
 */
#include "core/failure.h"

#include <new>
#include <system_error>

#include "core/utf.h"

namespace sorvel {

// The base holds UTF-8 for what(); the UTF-16 original is kept for the report.
SorvelError::SorvelError(std::int32_t number, const std::u16string& description)
    : std::runtime_error(ToUtf8(description)), number_(number), description_(description) {}

void ThrowErrno(int err, const std::string& what) {
  throw std::system_error(err, std::generic_category(), what);
}

FailureInfo DescribeCurrentException(std::u16string_view source, int saved_errno) {
  FailureInfo info;
  info.source = std::u16string(source);
  info.last_error = DecimalText(saved_errno);
  try {
    // With no exception being handled this calls std::terminate. The std::exception handler must
    // stay below its derived types, or it would take them first.
    throw;
  } catch (const SorvelError& e) {
    info.number = e.number();
    info.description = e.description();
  } catch (const std::system_error& e) {
    info.number = e.code().value();
    info.description = FromUtf8(e.what());
    // The thrown code replaces saved_errno, which unwinding may have changed.
    info.last_error = DecimalText(e.code().value());
  } catch (const std::bad_alloc&) {
    info.number = kErrOutOfMemory;
    info.description = FromUtf8(msg::kOutOfMemory.text);
  } catch (const std::out_of_range& e) {
    info.number = kErrOutOfRange;
    info.description = FromUtf8(e.what());
  } catch (const std::exception& e) {
    info.number = kErrInvalidCall;
    info.description = FromUtf8(e.what());
  } catch (...) {
    info.number = kErrInternal;
    info.description = FromUtf8(msg::kUnknownFailure.text);
  }
  return info;
}

}  // namespace sorvel
