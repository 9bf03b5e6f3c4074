#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/settings.h"

namespace sorvel::platform {

/// An INI document, parsed once and written once; reading and saving the file itself is
/// atomic_file.h's, the decoding text_encoding.h's. Section and key names match regardless of
/// ASCII letter case; blanks around names and values are trimmed; one pair of matching quotes
/// around a value is dropped on reading; the first of duplicate keys wins. Every line the program
/// does not change is written back as it was read, byte for byte, with its line ending and the
/// byte-order mark; changed and new lines are written as the system writes settings lines
/// (SettingsLineEncoding: UTF-8 on POSIX, the ANSI code page on Windows), or as UTF-8 after a
/// byte-order mark.
class IniFile final : public Profile {
 public:
  IniFile();

  /// Parses the bytes of a file line by line: a line that is valid UTF-8 is read as UTF-8, any
  /// other line in the system's encoding of settings lines (code page 932 on POSIX, the ANSI code
  /// page on Windows), or, after a UTF-8 byte-order mark, with U+FFFD for the bytes that do not
  /// decode. Lines end at LF (CR LF kept as one ending), or at CR in a file that
  /// holds no LF at all.
  /// Throws std::length_error for more than kMaxBytes.
  static IniFile Parse(std::string_view bytes);

  /// Reads and parses the file; a missing file (or a path through a non-folder) gives an empty
  /// document and is not created.
  /// Throws FileTooLarge for a file above `max_bytes`, std::system_error when the file exists but
  /// cannot be read.
  static IniFile Load(const std::string& path, std::size_t max_bytes = kMaxBytes);

  /// The largest document Parse takes.
  static constexpr std::size_t kMaxBytes = std::size_t{1} << 30;

  /// The document as bytes: the lines as read, changed and new lines as the system writes them.
  std::string Serialize() const;

  /// Replaces the file atomically with Serialize() (SaveFileAtomically). On failure the old file
  /// is intact, no temporary file is left, and std::system_error is thrown.
  void Save(const std::string& path) const;

  std::optional<std::u16string> Find(const std::u16string& section, const std::u16string& key) const;
  std::u16string Get(const std::u16string& section, const std::u16string& key) const override;
  /// Throws std::invalid_argument for a name the file cannot hold or a value that is not Storable.
  void Set(const std::u16string& section, const std::u16string& key,
           const std::u16string& value) override;
  void Remove(const std::u16string& section, const std::u16string& key) override;

  bool has_bom() const { return bom_; }
  /// The line ending new lines get: the one of the first line that has one, LF in a new file.
  std::string_view newline() const;

 private:
  enum class Kind : std::uint8_t { kOther, kSection, kKey, kRemoved };
  enum class Ending : std::uint8_t { kNone, kLf, kCrLf, kCr };
  enum class Where : std::uint8_t {
    kRaw,      ///< the text is the file's own bytes, written back as they are
    kDecoded,  ///< the text is decoded into extra_; the file's bytes are in raw_ranges_
    kNew,      ///< a changed or new line, in extra_ as UTF-8
  };
  /// One line, or for kOther a run of lines that are never read (blank lines, comments).
  struct Line {
    std::uint32_t begin = 0;  ///< offset of the text, without the (last) line ending
    std::uint32_t size = 0;
    Ending ending = Ending::kNone;
    Kind kind = Kind::kOther;
    Where where = Where::kRaw;
  };
  struct RawRange {
    std::uint32_t line, begin, size;
  };
  static constexpr std::uint32_t kNoLine = static_cast<std::uint32_t>(-1);
  struct Section {
    std::uint32_t header = kNoLine;        ///< kNoLine for the lines before the first section
    std::uint32_t first = 0;               ///< the lines read from the file: [first, end)
    std::uint32_t end = 0;
    std::uint32_t insert_after = kNoLine;  ///< new keys follow this line: the last key, or the header
  };
  /// (hash of the folded name, line or section), sorted; a hash is only a hint, the names are
  /// compared too.
  using Index = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

  static IniFile FromBytes(std::string bytes);
  std::string_view Text(const Line& line) const;
  std::string_view Bytes(std::uint32_t i) const;
  const Index& Keys(std::uint32_t section) const;
  /// The live lines of the key in the section, in the order of the file; with `first_only`, at
  /// most the first of them.
  std::vector<std::uint32_t> KeyLines(std::uint32_t section, std::string_view folded_key,
                                      bool first_only = false) const;
  /// The sections of that folded name, in the order of the file.
  std::vector<std::uint32_t> Sections(std::string_view folded_section) const;
  std::string_view SectionName(std::uint32_t section) const;
  std::uint32_t AppendText(std::string_view text);
  std::uint32_t AppendLine(std::string_view text, Kind kind);
  void ParseText();

  std::string raw_;    ///< the file's bytes after the byte-order mark, as read
  std::string extra_;  ///< decoded lines and the text of changed and new lines
  std::vector<Line> lines_;
  std::vector<RawRange> raw_ranges_;  ///< of the kDecoded lines, by line
  std::vector<Section> sections_;     ///< sections_[0] holds the lines before the first section
  std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> added_;  ///< section -> new key lines
  mutable std::unordered_map<std::uint32_t, Index> keys_;  ///< section -> its keys, built on first use
  mutable std::optional<Index> section_index_;            ///< built on first use
  bool bom_ = false;
  Ending newline_ = Ending::kLf;
};

}  // namespace sorvel::platform
