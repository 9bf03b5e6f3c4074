#include "system/text_encoding.h"

#include <algorithm>

#include "core/utf.h"
#include "system/win32.h"

namespace sorvel::platform {
namespace {

constexpr UINT kCp932 = 932;
constexpr char16_t kReplacement = 0xFFFD;

int Length(std::size_t size) { return static_cast<int>(std::min<std::size_t>(size, 0x7FFFFFFF)); }

// The bytes in the code page, or nothing when one of them is no character there.
std::optional<std::u16string> StrictDecode(UINT code_page, std::string_view bytes) {
  if (bytes.empty()) return std::u16string();
  const int units = ::MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data(), Length(bytes.size()), nullptr, 0);
  if (units <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  ::MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data(), Length(bytes.size()), wide.data(), units);
  return FromWide(wide);
}

// The bytes in the code page, character by character where the whole does not decode, so that a
// byte that is no character becomes U+FFFD and the next one starts afresh.
std::u16string Decode(UINT code_page, std::string_view bytes) {
  if (std::optional<std::u16string> whole = StrictDecode(code_page, bytes)) return *std::move(whole);
  std::u16string text;
  while (!bytes.empty()) {
    const auto lead = static_cast<BYTE>(bytes.front());
    const std::size_t size = bytes.size() >= 2 && ::IsDBCSLeadByteEx(code_page, lead) ? 2 : 1;
    if (std::optional<std::u16string> one = StrictDecode(code_page, bytes.substr(0, size))) {
      text += *one;
      bytes.remove_prefix(size);
    } else {
      text.push_back(kReplacement);
      bytes.remove_prefix(1);
    }
  }
  return text;
}

}  // namespace

bool IsUtf8(std::string_view bytes) {
  // Most settings files are plain ASCII: one pass that the compiler vectorises settles them.
  unsigned char high = 0;
  for (char c : bytes) high |= static_cast<unsigned char>(c);
  return high < 0x80 || IsValidUtf8(bytes);
}

Cp932Decoder::Cp932Decoder() : cd_(nullptr) {}

Cp932Decoder::~Cp932Decoder() = default;

void Cp932Decoder::AppendUtf8(std::string_view bytes, std::string& out) { out += ToUtf8(Decode(kCp932, bytes)); }

std::optional<std::u16string> StrictCp932ToUtf16(const std::string& bytes) { return StrictDecode(kCp932, bytes); }

std::string Cp932ToUtf8(std::string_view bytes) { return ToUtf8(Decode(kCp932, bytes)); }

struct SettingsLineEncoding::Decoder {};

SettingsLineEncoding::SettingsLineEncoding() = default;
SettingsLineEncoding::~SettingsLineEncoding() = default;

void SettingsLineEncoding::AppendUtf8(std::string_view bytes, std::string& out) {
  out += ToUtf8(Decode(CP_ACP, bytes));
}

std::string SettingsLineEncoding::LineBytes(std::string_view utf8) const {
  if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return std::string(utf8);
  }
  const std::wstring wide = Wide(FromUtf8(utf8));
  BOOL lossy = FALSE;
  // The ANSI code page UTF-8 (65001) takes no lossy flag; it holds every character anyway.
  const UINT code_page = ::GetACP();
  BOOL* const lossy_flag = code_page == CP_UTF8 ? nullptr : &lossy;
  const DWORD flags = code_page == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const int size = ::WideCharToMultiByte(CP_ACP, flags, wide.data(), Length(wide.size()), nullptr, 0, nullptr, lossy_flag);
  if (size <= 0 || lossy) return std::string(utf8);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_ACP, flags, wide.data(), Length(wide.size()), bytes.data(), size, nullptr, lossy_flag);
  // Bytes that happen to be valid UTF-8 would read back as UTF-8, which is another text.
  if (lossy || (code_page != CP_UTF8 && IsValidUtf8(bytes))) return std::string(utf8);
  return bytes;
}

}  // namespace sorvel::platform
