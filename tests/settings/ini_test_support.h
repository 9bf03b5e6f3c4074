#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <system_error>

namespace sorvel::platform {

/// A literal with its NUL bytes, without the final one.
template <std::size_t N>
std::string Bytes(const char (&s)[N]) {
  return std::string(s, N - 1);
}

/// The error a call fails with, to be compared with a std::errc condition on either system.
inline std::error_code ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::system_error& e) {
    return e.code();
  }
  return {};
}

}  // namespace sorvel::platform
