/*
 * Decodes code page 932 and checks for UTF-8 by means of iconv. Cp932Decoder is lenient and puts
 * U+FFFD in place of what it cannot read, whereas StrictCp932ToUtf16 gives nothing at all on the
 * first bad byte. SettingsLineEncoding passes its lines to a Cp932Decoder that it keeps from one
 * line to the next.
 */
#include "system/text_encoding.h"

#include <iconv.h>

#include <cerrno>

#include "core/failure.h"
#include "core/utf.h"

namespace sorvel::platform {
namespace {

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

iconv_t Descriptor(void* cd) { return static_cast<iconv_t>(cd); }

}  // namespace

bool IsUtf8(std::string_view bytes) {
  // Most settings files are plain ASCII: one pass that the compiler vectorises settles them.
  unsigned char high = 0;
  for (char c : bytes) high |= static_cast<unsigned char>(c);
  return high < 0x80 || IsValidUtf8(bytes);
}

Cp932Decoder::Cp932Decoder() : cd_(iconv_open("UTF-8", "CP932")) {
  if (Descriptor(cd_) == reinterpret_cast<iconv_t>(-1)) ThrowErrno(errno, msg::kCannotDecodeCp932);
}

Cp932Decoder::~Cp932Decoder() { iconv_close(Descriptor(cd_)); }

void Cp932Decoder::AppendUtf8(std::string_view bytes, std::string& out) {
  // Puts the descriptor back in its initial state, since the call before may have ended in the
  // middle of bad input.
  iconv(Descriptor(cd_), nullptr, nullptr, nullptr, nullptr);
  // One byte of code page 932 gives at most three bytes of UTF-8.
  std::size_t used = out.size();
  // The half-width katakana B1, for one, becomes the three bytes EF BD B1.
  out.resize(used + bytes.size() * 3 + 16);
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  while (in_left > 0) {
    char* o = out.data() + used;
    std::size_t o_left = out.size() - used;
    const std::size_t rc = iconv(Descriptor(cd_), &in, &in_left, &o, &o_left);
    // Read at once, before the resize below can change errno.
    const int err = errno;
    used = static_cast<std::size_t>(o - out.data());
    if (rc != static_cast<std::size_t>(-1)) break;
    // Keeps room for the three replacement bytes. After E2BIG the input position still stands at
    // the first unread character, so the loop simply goes on from there.
    if (out.size() - used < 16 || err == E2BIG) {
      out.resize(out.size() * 2);
      if (err == E2BIG) continue;
    }
    // An invalid or truncated sequence: the lead byte becomes U+FFFD and decoding goes on after it.
    out.replace(used, kReplacementUtf8.size(), kReplacementUtf8);
    used += kReplacementUtf8.size();
    ++in;
    --in_left;
  }
  out.resize(used);
}

std::optional<std::u16string> StrictCp932ToUtf16(const std::string& bytes) {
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
  // o_left counts unused bytes: 8E CA reserves two units and fills one, so 2 - 2 / 2 leaves one.
  out.resize(out.size() - o_left / sizeof(char16_t));
  return out;
}

struct SettingsLineEncoding::Decoder {
  Cp932Decoder cp932;
};

SettingsLineEncoding::SettingsLineEncoding() = default;
SettingsLineEncoding::~SettingsLineEncoding() = default;

void SettingsLineEncoding::AppendUtf8(std::string_view bytes, std::string& out) {
  // Opened at the first line that needs decoding, so a missing converter throws here and not when
  // the object is made.
  if (!decoder_) decoder_ = std::make_unique<Decoder>();
  decoder_->cp932.AppendUtf8(bytes, out);
}

// Lines go out as UTF-8 unchanged; nothing is turned back into code page 932.
std::string SettingsLineEncoding::LineBytes(std::string_view utf8) const { return std::string(utf8); }

std::string Cp932ToUtf8(std::string_view bytes) {
  std::string out;
  Cp932Decoder().AppendUtf8(bytes, out);
  return out;
}

}  // namespace sorvel::platform
