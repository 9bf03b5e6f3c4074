#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sorvel::platform {

/// True when the bytes are valid UTF-8; plain ASCII is settled in one fast pass.
bool IsUtf8(std::string_view bytes);

/// Decodes code page 932 bytes to UTF-8; a byte that does not decode becomes U+FFFD.
std::string Cp932ToUtf8(std::string_view bytes);

/// The bytes as code page 932 text, or nothing unless every byte belongs to a valid character.
std::optional<std::u16string> StrictCp932ToUtf16(const std::string& bytes);

/// A code page 932 decoder kept open for many short texts (the lines of one file).
class Cp932Decoder {
 public:
  Cp932Decoder();
  ~Cp932Decoder();
  Cp932Decoder(const Cp932Decoder&) = delete;
  Cp932Decoder& operator=(const Cp932Decoder&) = delete;

  /// Appends the UTF-8 of `bytes` to `out`; a byte that does not decode becomes U+FFFD.
  void AppendUtf8(std::string_view bytes, std::string& out);

 private:
  void* cd_;  ///< the iconv descriptor
};

}  // namespace sorvel::platform
