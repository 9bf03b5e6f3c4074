#pragma once

#include <cstdint>
#include <optional>

namespace sorvel::cli {

/// How many seconds the user's clock is ahead of UTC at the moment `utc_seconds`; nothing when the
/// system cannot tell.
std::optional<long> UtcOffsetAt(std::int64_t utc_seconds);

}  // namespace sorvel::cli
