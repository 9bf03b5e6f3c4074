#pragma once

#include <memory>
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
  void* cd_;  ///< the system's converter, when it keeps one
};

/// The settings file's encoding beside UTF-8, as the system has it: POSIX reads the lines that are
/// not UTF-8 as code page 932 (files from Windows) and writes UTF-8; Windows reads and writes them
/// in the ANSI code page (932 on Japanese systems), as its own profile functions do.
class SettingsLineEncoding {
 public:
  SettingsLineEncoding();
  ~SettingsLineEncoding();
  SettingsLineEncoding(const SettingsLineEncoding&) = delete;
  SettingsLineEncoding& operator=(const SettingsLineEncoding&) = delete;

  /// Appends the UTF-8 of a line that is not UTF-8; a byte that does not decode becomes U+FFFD.
  void AppendUtf8(std::string_view bytes, std::string& out);

  /// The bytes of a line the program writes, given as UTF-8: in the system's encoding where that
  /// holds every character and reads back as the same text (bytes that are not valid UTF-8), else
  /// the UTF-8 itself.
  std::string LineBytes(std::string_view utf8) const;

 private:
  struct Decoder;
  std::unique_ptr<Decoder> decoder_;  ///< made at the first line that needs it
};

}  // namespace sorvel::platform
