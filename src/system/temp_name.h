#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvel::platform {

/// The form every system's temporary names share: ".<stem>-<owner>-<random>.tmp", the owner being
/// the system's own dash-separated fields.
std::string ComposeTempName(std::string_view stem, std::string_view owner, std::uint64_t random);

/// The owner's fields and the random part of a temporary name of `stem`, in order; nothing when
/// `name` is not one, or when it has not `fields` parts or its random part is not hex digits.
std::optional<std::vector<std::string_view>> TempNameFields(std::string_view name, std::string_view stem,
                                                            std::size_t fields);

/// `value` as `digits` lower-case hex digits.
std::string HexDigits(std::uint64_t value, std::size_t digits);
/// True when `text` is not empty and holds only the digits 0-9 (IsHex: also a-f).
bool IsDecimal(std::string_view text);
bool IsHex(std::string_view text);

}  // namespace sorvel::platform
