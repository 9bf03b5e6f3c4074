/*
 * Breaks the moment down into local time and returns the UTC offset that localtime_r stores with
 * it.
 */
#include "cli/local_time.h"

#include <ctime>

namespace sorvel::cli {

std::optional<long> UtcOffsetAt(std::int64_t utc_seconds) {
  const auto seconds = static_cast<std::time_t>(utc_seconds);
  std::tm local{};
  if (::localtime_r(&seconds, &local) == nullptr) return std::nullopt;
  return local.tm_gmtoff;
}

}  // namespace sorvel::cli
