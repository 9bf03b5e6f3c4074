/*
 * Finds the offset by turning the UTC moment into the zone's local time, counting both in steps
 * and subtracting one from the other; a conversion that fails gives nothing.
 */
#include "cli/local_time.h"

#include <windows.h>

namespace sorvel::cli {
namespace {

// Windows counts 100 ns steps from 1601.
constexpr std::int64_t kEpochSteps = 116444736000000000;
constexpr std::int64_t kStepsPerSecond = 10000000;

std::int64_t Steps(const FILETIME& time) {
  return static_cast<std::int64_t>((std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime);
}

}  // namespace

std::optional<long> UtcOffsetAt(std::int64_t utc_seconds) {
  const auto steps = static_cast<std::uint64_t>(utc_seconds * kStepsPerSecond + kEpochSteps);
  const FILETIME utc{static_cast<DWORD>(steps), static_cast<DWORD>(steps >> 32)};
  SYSTEMTIME utc_parts{};
  SYSTEMTIME local_parts{};
  FILETIME local{};
  // The zone's rules of that very moment, summer time included.
  if (!::FileTimeToSystemTime(&utc, &utc_parts) || !::SystemTimeToTzSpecificLocalTime(nullptr, &utc_parts, &local_parts) ||
      !::SystemTimeToFileTime(&local_parts, &local)) {
    return std::nullopt;
  }
  // A clock two hours ahead of UTC differs by 72000000000 steps, which gives 7200; a zone behind
  // UTC gives a negative number.
  return static_cast<long>((Steps(local) - Steps(utc)) / kStepsPerSecond);
}

}  // namespace sorvel::cli
