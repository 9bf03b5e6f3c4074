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
/// does not change is written back as it was read, with its line ending and the byte-order mark.
class IniFile final : public Profile {
 public:
  IniFile();

  /// Parses the bytes of a file: UTF-8, or code page 932 when they are not valid UTF-8.
  static IniFile Parse(std::string_view bytes);

  /// Reads and parses the file; a missing file (or a path through a non-folder) gives an empty
  /// document and is not created.
  /// Throws std::system_error when the file exists but cannot be read.
  static IniFile Load(const std::string& path);

  /// The document as UTF-8 bytes.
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
  std::string_view newline() const { return crlf_ ? "\r\n" : "\n"; }

 private:
  enum class Kind : std::uint8_t { kOther, kSection, kKey, kRemoved };
  enum class Ending : std::uint8_t { kNone, kLf, kCrLf };
  struct Line {
    std::size_t begin = 0;  ///< offset of the text in text_, without the line ending
    std::size_t size = 0;
    Ending ending = Ending::kNone;
    Kind kind = Kind::kOther;
  };
  /// (hash of the folded key name, line) of the section's lines as read, sorted; a hash is only a
  /// hint, the names are compared too.
  using KeyIndex = std::vector<std::pair<std::uint64_t, std::size_t>>;
  struct Section {
    static constexpr std::size_t kNoLine = static_cast<std::size_t>(-1);
    std::size_t header = kNoLine;      ///< kNoLine for the lines before the first section
    std::size_t first = 0;             ///< the lines read from the file: [first, end)
    std::size_t end = 0;
    std::size_t insert_after = kNoLine;  ///< new keys follow this line: the last key, or the header
    std::vector<std::size_t> added;    ///< lines of keys added since parsing, in order
    mutable std::optional<KeyIndex> keys;  ///< built on first use
  };

  std::string_view Text(const Line& line) const { return {text_.data() + line.begin, line.size}; }
  const KeyIndex& Keys(const Section& section) const;
  /// The live lines of the key in the section, in the order of the file; with `first_only`, at
  /// most the first of them.
  std::vector<std::size_t> KeyLines(const Section& section, std::string_view folded_key,
                                    bool first_only = false) const;
  const std::vector<std::size_t>* Sections(std::string_view folded_section) const;
  std::size_t AppendLine(std::string_view text, Kind kind);
  void ParseText();

  std::string text_;  ///< the decoded document as UTF-8; changed lines are appended to it
  std::vector<Line> lines_;
  std::vector<Section> sections_;  ///< sections_[0] holds the lines before the first section
  std::unordered_map<std::string, std::vector<std::size_t>> by_name_;  ///< folded name -> sections
  bool bom_ = false;
  bool crlf_ = false;
};

}  // namespace sorvel::platform
