#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sorvel {

/// Largest number of parts SplitStr gives; what follows is dropped.
inline constexpr std::size_t kSplitMaxParts = 1025;

/// The parts of `text` between occurrences of `delimiter`, or nothing when it does not occur.
/// A trailing delimiter gives no empty last part.
std::optional<std::vector<std::u16string>> SplitStr(const std::u16string& text,
                                                    const std::u16string& delimiter);

/// `text` with every occurrence of `find` replaced from the left, without overlap.
std::u16string ReplaceStr(const std::u16string& text, const std::u16string& find,
                          const std::u16string& replacement);

/// The part of `name` after its last ".", or empty.
std::u16string GetFileExt(const std::u16string& name) noexcept;

/// The value of a text that reads as a plain real number (sign, digits, point, exponent,
/// blanks around); nothing for an empty text, letters, "inf", "nan" or hex.
std::optional<double> ReadAsNumber(const std::u16string& text);

}  // namespace sorvel
