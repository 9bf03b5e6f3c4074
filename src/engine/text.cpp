#include "engine/text.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>
#include <string_view>

namespace sorvel {

std::optional<std::vector<std::u16string>> SplitStr(const std::u16string& text,
                                                    const std::u16string& delimiter) {
  if (delimiter.empty() || text.find(delimiter) == std::u16string::npos) return std::nullopt;
  std::vector<std::u16string> parts;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t hit = text.find(delimiter, pos);
    if (hit == std::u16string::npos) {
      parts.push_back(text.substr(pos));
      pos = text.size();
    } else {
      parts.push_back(text.substr(pos, hit - pos));
      pos = hit + delimiter.size();
    }
    if (parts.size() >= kSplitMaxParts) break;
  }
  return parts;
}

std::u16string ReplaceStr(const std::u16string& text, const std::u16string& find,
                          const std::u16string& replacement) {
  if (text.empty() || find.empty() || text.find(find) == std::u16string::npos) return text;
  std::u16string result;
  result.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t hit = text.find(find, pos);
    if (hit == std::u16string::npos) {
      result.append(text, pos, std::u16string::npos);
      break;
    }
    result.append(text, pos, hit - pos);
    result += replacement;
    pos = hit + find.size();
  }
  return result;
}

std::u16string GetFileExt(const std::u16string& name) noexcept {
  try {
    const std::size_t dot = name.rfind(u'.');
    if (dot == std::u16string::npos) return {};
    return name.substr(dot + 1);
  } catch (...) {
    return {};
  }
}

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// For a number out of a double's range: true when it is too small rather than too large, judged
// by the decimal order of its first non-zero digit, as the mantissa alone can underflow.
bool IsTiny(std::string_view number) {
  // The mantissa moves the order by at most its length, so a larger exponent decides alone.
  const auto exponent_cap = static_cast<long long>(number.size()) + 1;
  const std::size_t e = number.find_first_of("eE");
  const std::string_view mantissa = number.substr(0, e);
  const std::size_t point = mantissa.find('.');
  const std::size_t first = mantissa.find_first_of("123456789");
  if (first == std::string_view::npos) return true;
  const std::size_t integer_end = point == std::string_view::npos ? mantissa.size() : point;
  long long order = first < integer_end ? static_cast<long long>(integer_end - first) - 1
                                        : -static_cast<long long>(first - integer_end);
  if (e != std::string_view::npos) {
    std::size_t i = e + 1;
    const bool negative = number[i] == '-';
    if (number[i] == '-' || number[i] == '+') ++i;
    long long exponent = 0;
    for (; i < number.size(); ++i) exponent = std::min(exponent * 10 + (number[i] - '0'), exponent_cap);
    order += negative ? -exponent : exponent;
  }
  return order < 0;
}

}  // namespace

std::optional<double> ReadAsNumber(const std::u16string& text) {
  std::size_t b = 0;
  std::size_t e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  // Grammar: [+-] digits* [. digits*] [(e|E) [+-] digits+], with at least one mantissa digit.
  std::size_t i = b;
  if (i < e && (text[i] == u'+' || text[i] == u'-')) ++i;
  std::size_t digits = 0;
  while (i < e && IsDigit(text[i])) { ++i; ++digits; }
  if (i < e && text[i] == u'.') {
    ++i;
    while (i < e && IsDigit(text[i])) { ++i; ++digits; }
  }
  if (digits == 0) return std::nullopt;
  if (i < e && (text[i] == u'e' || text[i] == u'E')) {
    ++i;
    if (i < e && (text[i] == u'+' || text[i] == u'-')) ++i;
    std::size_t exp_digits = 0;
    while (i < e && IsDigit(text[i])) { ++i; ++exp_digits; }
    if (exp_digits == 0) return std::nullopt;
  }
  if (i != e) return std::nullopt;
  // Only ASCII is left, so a narrow copy is exact; from_chars ignores the locale.
  if (text[b] == u'+') ++b;
  const std::string narrow(text.begin() + static_cast<std::ptrdiff_t>(b),
                           text.begin() + static_cast<std::ptrdiff_t>(e));
  double value = 0;
  const auto [end, ec] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: keep its sign and magnitude class.
    const bool negative = narrow.front() == '-';
    if (IsTiny(negative ? std::string_view(narrow).substr(1) : std::string_view(narrow))) {
      return negative ? -0.0 : 0.0;
    }
    return negative ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
  }
  if (ec != std::errc() || end != narrow.data() + narrow.size()) return std::nullopt;
  return value;
}

}  // namespace sorvel
