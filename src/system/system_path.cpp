#include "system/system_path.h"

#include <iconv.h>

#include <cerrno>

#include "core/failure.h"
#include "core/utf.h"

namespace sorvel::platform {
namespace {

constexpr char16_t kEscapeBase = 0xDC00;
constexpr char16_t kReplacement = 0xFFFD;  // shown for a byte that is no character

bool IsEscapedByte(char16_t unit) { return unit >= 0xDC80 && unit <= 0xDCFF; }

bool IsTrail(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at the start of `bytes` and its code point, or 0
// when it is not one (overlong forms, surrogates and values above U+10FFFF are not).
std::size_t DecodeOne(std::string_view bytes, char32_t& code) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = at(0);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
  if (lead < 0x80) {
    code = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (bytes.size() < length || at(1) < low || at(1) > high) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if (!IsTrail(at(i))) return 0;
    code = (code << 6) | (at(i) & 0x3Fu);
  }
  return length;
}

// The bytes as code page 932 text, or nothing unless every byte belongs to a valid character.
std::optional<std::u16string> StrictCp932(const std::string& bytes) {
  const iconv_t cd = ::iconv_open("UTF-16LE", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::u16string out(bytes.size(), u'\0');  // one unit at most per byte
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  char* o = reinterpret_cast<char*>(out.data());
  std::size_t o_left = out.size() * sizeof(char16_t);
  const std::size_t rc = ::iconv(cd, &in, &in_left, &o, &o_left);
  ::iconv_close(cd);
  if (rc == static_cast<std::size_t>(-1) || in_left != 0) return std::nullopt;
  out.resize(out.size() - o_left / sizeof(char16_t));
  return out;
}

}  // namespace

std::u16string TextOfSystemBytes(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  while (!bytes.empty()) {
    char32_t code = 0;
    std::size_t length = DecodeOne(bytes, code);
    if (length == 0) {
      text.push_back(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes.front())));
      length = 1;
    } else if (code >= 0x10000) {
      text.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
      text.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
    } else {
      text.push_back(static_cast<char16_t>(code));
    }
    bytes.remove_prefix(length);
  }
  return text;
}

std::string SystemBytes(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  while (!text.empty()) {
    std::size_t run = 0;
    while (run < text.size() && !IsEscapedByte(text[run])) ++run;
    bytes += ToUtf8(text.substr(0, run));  // which writes a lone surrogate as U+FFFD
    for (; run < text.size() && IsEscapedByte(text[run]); ++run) bytes.push_back(static_cast<char>(text[run] - kEscapeBase));
    text.remove_prefix(run);
  }
  return bytes;
}

std::u16string DisplayText(std::u16string_view text) {
  std::u16string shown;
  shown.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    // A stretch of ASCII, escaped bytes and two-byte UTF-8 characters within one name: code page
    // 932 puts ASCII bytes into its characters too, and many of its pairs of characters hold a
    // valid two-byte UTF-8 sequence in their middle ("写真" is 8E CA 90 5E, where CA 90 reads as
    // U+0290). "/" is never part of a code page 932 character, so each name is judged alone.
    std::size_t end = i;
    bool escaped = false;
    while (end < text.size() && text[end] != u'/' && (text[end] < 0x800 || IsEscapedByte(text[end]))) {
      escaped |= IsEscapedByte(text[end++]);
    }
    if (end == i) {
      shown.push_back(text[i++]);
      continue;
    }
    const std::u16string_view stretch = text.substr(i, end - i);
    i = end;
    const std::optional<std::u16string> decoded = escaped ? StrictCp932(SystemBytes(stretch)) : std::nullopt;
    if (!escaped || decoded) {
      shown += decoded ? *decoded : std::u16string(stretch);
      continue;
    }
    for (const char16_t unit : stretch) {
      const char16_t byte = IsEscapedByte(unit) ? static_cast<char16_t>(unit - kEscapeBase) : unit;
      shown.push_back(byte < 0x80 || byte >= 0xA0 ? byte : kReplacement);
    }
  }
  return shown;
}

std::optional<std::string> SystemPath(const std::u16string& path) {
  if (path.find(u'\0') != std::u16string::npos) return std::nullopt;
  return SystemBytes(path);
}

std::string SystemPathOrThrow(const std::u16string& path) {
  std::optional<std::string> bytes = SystemPath(path);
  if (!bytes) ThrowErrno(EINVAL, msg::kPathHoldsNul);
  return *std::move(bytes);
}

}  // namespace sorvel::platform
