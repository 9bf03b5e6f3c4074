#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sorvel::platform {

/// The moment of a time as the run log writes it, "2026-12-21T01:30:05.123Z" (UTC; the fraction
/// may be left out), in seconds since 1970-01-01 00:00:00 UTC; nothing for any other text.
std::optional<std::int64_t> ParseLoggedTime(std::u16string_view text);

/// "2026/12/21 10:30:05": the moment `utc_seconds` on the clock of a zone `offset_seconds` ahead
/// of UTC.
std::u16string LocalTimeText(std::int64_t utc_seconds, std::int64_t offset_seconds);

}  // namespace sorvel::platform
