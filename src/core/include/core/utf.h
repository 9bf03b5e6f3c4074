#pragma once

#include <string>
#include <string_view>

namespace sorvel {

/// UTF-8 to UTF-16; an invalid sequence becomes U+FFFD.
std::u16string FromUtf8(std::string_view utf8);

/// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);

/// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);

/// Decimal text of a number, as the error report and key names write it.
std::u16string DecimalText(long long value);

}  // namespace sorvel
