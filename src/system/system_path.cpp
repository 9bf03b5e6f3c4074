#include "system/system_path.h"

#include <cerrno>

#include "core/failure.h"
#include "core/utf.h"
#include "system/text_encoding.h"

namespace sorvel::platform {
namespace {

constexpr char16_t kEscapeBase = 0xDC00;
constexpr char16_t kReplacement = 0xFFFD;  // shown for a byte that is no character

bool IsEscapedByte(char16_t unit) { return unit >= 0xDC80 && unit <= 0xDCFF; }

}  // namespace

std::u16string TextOfSystemBytes(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  while (!bytes.empty()) {
    char32_t code = 0;
    std::size_t length = DecodeUtf8Sequence(bytes, code);
    if (length == 0) {
      text.push_back(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes.front())));
      length = 1;
    } else {
      AppendUtf16(code, text);
    }
    bytes.remove_prefix(length);
  }
  return text;
}

std::string SystemBytes(std::u16string_view text) {
  std::string bytes;  // AppendUtf8 makes its room itself
  while (!text.empty()) {
    std::size_t run = 0;
    while (run < text.size() && !IsEscapedByte(text[run])) ++run;
    AppendUtf8(text.substr(0, run), bytes);  // which writes a lone surrogate as U+FFFD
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
    const std::optional<std::u16string> decoded = escaped ? StrictCp932ToUtf16(SystemBytes(stretch)) : std::nullopt;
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

std::filesystem::path FileSystemPath(const std::string& bytes) { return std::filesystem::path(bytes); }

std::string SystemPathOrThrow(const std::u16string& path) {
  std::optional<std::string> bytes = SystemPath(path);
  if (!bytes) ThrowErrno(EINVAL, msg::kPathHoldsNul);
  return *std::move(bytes);
}

}  // namespace sorvel::platform
