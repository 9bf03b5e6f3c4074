/*
 * Builds hidden temporary-file names and takes them apart again. ComposeTempName and
 * TempNameFields are inverses: stem "a.ini", owner "12-34" and random 0xff give
 * ".a.ini-12-34-00000000000000ff.tmp", and asking that name for three fields returns "12", "34"
 * and the hex part. The returned fields are views into the caller's name, so they last only as
 * long as its text.
 */
#include "temp_name.h"

namespace sorvel::platform {
namespace {

constexpr std::string_view kTempSuffix = ".tmp";
constexpr std::size_t kRandomDigits = 16;

bool AllOf(std::string_view text, bool (*is)(char)) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!is(c)) return false;
  }
  return true;
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f'); }

}  // namespace

std::string ComposeTempName(std::string_view stem, std::string_view owner, std::uint64_t random) {
  return "." + std::string(stem) + "-" + std::string(owner) + "-" + HexDigits(random, kRandomDigits) +
         std::string(kTempSuffix);
}

std::optional<std::vector<std::string_view>> TempNameFields(std::string_view name, std::string_view stem,
                                                            std::size_t fields) {
  if (!name.starts_with('.') || !name.ends_with(kTempSuffix)) return std::nullopt;
  name.remove_prefix(1);
  // The stem is taken off whole before the split, so it may hold dashes itself. The size test must
  // come before the index.
  if (!name.starts_with(stem) || name.size() <= stem.size() || name[stem.size()] != '-') return std::nullopt;
  name.remove_prefix(stem.size() + 1);
  name.remove_suffix(kTempSuffix.size());
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t dash = name.find('-');
    parts.push_back(name.substr(0, dash));
    if (dash == std::string_view::npos) break;
    name.remove_prefix(dash + 1);
  }
  if (parts.size() != fields || !IsHex(parts.back())) return std::nullopt;
  return parts;
}

std::string HexDigits(std::uint64_t value, std::size_t digits) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(digits, '0');
  // Fills from the right: 0x1a in four digits is "001a". Digits that do not fit are lost at the
  // top.
  for (std::size_t i = digits; i-- > 0; value >>= 4) text[i] = kDigits[value & 0xF];
  return text;
}

bool IsDecimal(std::string_view text) { return AllOf(text, IsDigit); }
bool IsHex(std::string_view text) { return AllOf(text, IsHexDigit); }

}  // namespace sorvel::platform
