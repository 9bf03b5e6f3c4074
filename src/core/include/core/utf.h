#pragma once

#include <string>
#include <string_view>

namespace sorvel {

/// UTF-8 to UTF-16; an invalid sequence becomes U+FFFD.
std::u16string FromUtf8(std::string_view utf8);

/// The length of the well-formed UTF-8 sequence at the start of `bytes`, its code point in
/// `code`; 0 when there is none (overlong forms, surrogates and values above U+10FFFF are not).
std::size_t DecodeUtf8Sequence(std::string_view bytes, char32_t& code);

/// Appends one code point as UTF-16.
void AppendUtf16(char32_t code, std::u16string& out);

/// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);
/// The same, appended to `out`.
void AppendUtf8(std::u16string_view text, std::string& out);

/// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);

/// Decimal text of a number, as the error report and key names write it.
std::u16string DecimalText(long long value);

}  // namespace sorvel
