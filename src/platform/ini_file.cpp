/*
 * Keeps an INI document as one text buffer and a table of lines that point into it by offset.
 * Parse decodes the bytes and ParseText groups the lines into sections; Find, Set and Remove then
 * reach a key through its folded section name and a hash index per section. Edits append text or
 * change a line's entry in place, without moving or erasing lines, so stored line numbers stay
 * valid. Serialize walks the sections and slots added keys in where they belong.
 */
#include "platform/ini_file.h"

#include <algorithm>
#include <stdexcept>

#include "core/messages.h"
#include "core/utf.h"
#include "platform/atomic_file.h"
#include "platform/text_encoding.h"

namespace sorvel::platform {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr Message kWhat = msg::kSettingsFile;

// A CR left before the line ending (a file converted to CRLF twice) is trimmed like a blank, or
// the value read could not be written back.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool IsQuote(char c) { return c == '"' || c == '\''; }

std::string_view Unquote(std::string_view s) {
  // The size test keeps a lone quote from counting as both ends of a pair, which would read it as
  // an empty value.
  if (s.size() >= 2 && IsQuote(s.front()) && s.front() == s.back()) return s.substr(1, s.size() - 2);
  return s;
}

// Only ASCII letters fold: the program's own names are ASCII, and other letters stay exact.
std::string Fold(std::string_view s) {
  std::string out(Trim(s));
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The second argument must already have gone through Fold; only the first is trimmed and folded
// here, without making a copy.
bool EqualsFolded(std::string_view name, std::string_view folded) {
  name = Trim(name);
  if (name.size() != folded.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != folded[i]) return false;
  }
  return true;
}

// Trims and folds just as EqualsFolded does. If the two differed, a key could land under another
// hash and lookups would miss it.
std::uint64_t FoldedHash(std::string_view name) {
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (char c : Trim(name)) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  }
  return h;
}

// The parts of one key line: the name before the first "=" and the value after it.
std::string_view KeyName(std::string_view line) { return Trim(line.substr(0, line.find('='))); }

std::string_view KeyValue(std::string_view line) {
  // Only the first "=" splits the line, so "a=b=c" has the value "b=c".
  return Unquote(Trim(line.substr(line.find('=') + 1)));
}

// A value that blanks or a pair of quotes would change on reading is written inside quotes, so
// that it reads back exactly as it was.
std::string QuoteIfNeeded(std::string value) {
  if (value.empty()) return value;
  // For example, a value that is itself "a" with its quotes is written as ""a"", and Unquote takes
  // off just the outer pair.
  const bool changes = IsBlank(value.front()) || IsBlank(value.back()) ||
                       (value.size() >= 2 && IsQuote(value.front()) && value.front() == value.back());
  return changes ? "\"" + value + "\"" : value;
}

bool HasLineBreakOrNul(std::string_view s) {
  // The length is given because the literal holds a NUL, where a plain conversion would stop.
  return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

void CheckSectionName(std::string_view name) {
  // A header's name ends at its first "]" and is trimmed on reading, so a name with either trait
  // would not be found again after a save.
  if (name.empty() || Trim(name) != name || HasLineBreakOrNul(name) ||
      name.find(']') != std::string_view::npos) {
    throw std::invalid_argument(msg::kBadSectionName + name);
  }
}

void CheckKeyName(std::string_view name) {
  // These names would not read back as the same key: "=" would cut the name short, and a leading
  // ";" or "#" makes the line a comment.
  if (name.empty() || Trim(name) != name || HasLineBreakOrNul(name) ||
      name.find('=') != std::string_view::npos || name.front() == '[' || name.front() == ';' ||
      name.front() == '#') {
    throw std::invalid_argument(msg::kBadKeyName + name);
  }
}

}  // namespace

// The section for lines before any header exists from the start, so ParseText can use
// sections_.back() at once.
IniFile::IniFile() { sections_.emplace_back(); }

IniFile IniFile::Parse(std::string_view bytes) {
  IniFile doc;
  if (bytes.starts_with(kBom)) {
    doc.bom_ = true;
    bytes.remove_prefix(kBom.size());
    // The mark says UTF-8: bytes that do not decode become U+FFFD rather than another encoding.
    doc.text_ = IsUtf8(bytes) ? std::string(bytes) : ToUtf8(FromUtf8(bytes));
  } else {
    doc.text_ = IsUtf8(bytes) ? std::string(bytes) : Cp932ToUtf8(bytes);
  }
  doc.ParseText();
  return doc;
}

void IniFile::ParseText() {
  bool ending_known = false;
  std::size_t pos = 0;
  while (pos < text_.size()) {
    Line line;
    line.begin = pos;
    const std::size_t nl = text_.find('\n', pos);
    if (nl == std::string::npos) {
      line.size = text_.size() - pos;
      pos = text_.size();
    } else {
      line.size = nl - pos;
      line.ending = Ending::kLf;
      // The size test keeps the look back inside the current line; with a line feed at offset 0
      // the index would wrap around.
      if (line.size > 0 && text_[nl - 1] == '\r') {
        --line.size;
        line.ending = Ending::kCrLf;
      }
      pos = nl + 1;
    }
    if (!ending_known && line.ending != Ending::kNone) {
      crlf_ = line.ending == Ending::kCrLf;
      ending_known = true;
    }
    const std::size_t index = lines_.size();
    const std::string_view t = Trim(Text(line));
    if (!t.empty() && t.front() == '[' && t.find(']') != std::string_view::npos) {
      line.kind = Kind::kSection;
      lines_.push_back(line);
      // A header closes the section before it: that section's range stops just short of this line.
      sections_.back().end = index;
      Section section;
      section.header = index;
      section.first = index + 1;
      section.insert_after = index;
      // Text after the "]" is ignored, so "[A] x" opens section "a". Repeated headers become
      // separate sections listed under one name in file order.
      by_name_[Fold(t.substr(1, t.find(']') - 1))].push_back(sections_.size());
      sections_.push_back(std::move(section));
      continue;
    }
    if (!t.empty() && t.front() != ';' && t.front() != '#' && t.find('=') != std::string_view::npos &&
        !KeyName(t).empty()) {
      line.kind = Kind::kKey;
      // Moves on with each key, so added keys go after the last one and ahead of blank lines or
      // comments that end the section.
      sections_.back().insert_after = index;
    }
    lines_.push_back(line);
  }
  sections_.back().end = lines_.size();
}

const IniFile::KeyIndex& IniFile::Keys(const Section& section) const {
  if (!section.keys) {
    KeyIndex& keys = section.keys.emplace();
    for (std::size_t i = section.first; i < section.end; ++i) {
      // The index stays usable after edits: Set keeps the key's name when it rewrites a line, and
      // removed lines are filtered out by KeyLines.
      if (lines_[i].kind == Kind::kKey) keys.emplace_back(FoldedHash(KeyName(Text(lines_[i]))), i);
    }
    // Pairs sort by hash and then by line number, so duplicates of a key stay in file order and
    // the first one wins.
    std::sort(keys.begin(), keys.end());
  }
  return *section.keys;
}

std::vector<std::size_t> IniFile::KeyLines(const Section& section, std::string_view folded_key,
                                           bool first_only) const {
  std::vector<std::size_t> found;
  const auto matches = [&](std::size_t i) {
    return lines_[i].kind == Kind::kKey && EqualsFolded(KeyName(Text(lines_[i])), folded_key) &&
           !(first_only && !found.empty());
  };
  const KeyIndex& keys = Keys(section);
  const std::uint64_t hash = FoldedHash(folded_key);
  // Line number 0 is the lowest possible, so the search lands on the first entry with this hash.
  auto it = std::lower_bound(keys.begin(), keys.end(), std::pair<std::uint64_t, std::size_t>(hash, 0));
  for (; it != keys.end() && it->first == hash; ++it) {
    if (matches(it->second)) found.push_back(it->second);
  }
  // Added keys are not in the index. They are written after the section's last read key, so
  // looking at them second keeps file order.
  for (std::size_t i : section.added) {
    if (matches(i)) found.push_back(i);
  }
  return found;
}

const std::vector<std::size_t>* IniFile::Sections(std::string_view folded_section) const {
  const auto it = by_name_.find(std::string(folded_section));
  return it == by_name_.end() ? nullptr : &it->second;
}

// The new line goes at the end of the table whatever its section; the caller must record its index
// in the section for Serialize to place it.
std::size_t IniFile::AppendLine(std::string_view text, Kind kind) {
  Line line;
  line.begin = text_.size();
  line.size = text.size();
  line.ending = crlf_ ? Ending::kCrLf : Ending::kLf;
  line.kind = kind;
  text_.append(text);
  lines_.push_back(line);
  return lines_.size() - 1;
}

std::optional<std::u16string> IniFile::Find(const std::u16string& section,
                                            const std::u16string& key) const {
  const auto* sections = Sections(Fold(ToUtf8(section)));
  if (!sections) return std::nullopt;
  const std::string folded_key = Fold(ToUtf8(key));
  // With repeated sections, a key missing from the first is still found in a later one.
  for (std::size_t s : *sections) {
    const std::vector<std::size_t> found = KeyLines(sections_[s], folded_key, true);
    if (!found.empty()) return FromUtf8(KeyValue(Text(lines_[found.front()])));
  }
  return std::nullopt;
}

std::u16string IniFile::Get(const std::u16string& section, const std::u16string& key) const {
  return Find(section, key).value_or(std::u16string());
}

void IniFile::Set(const std::u16string& section, const std::u16string& key,
                  const std::u16string& value) {
  const std::string section_name = ToUtf8(section);
  const std::string key_name = ToUtf8(key);
  // All checks come before the first change, so a rejected name or value leaves the document as it
  // was.
  CheckSectionName(section_name);
  CheckKeyName(key_name);
  if (!Storable(value)) throw std::invalid_argument(msg::kValueHoldsLineBreak);
  const std::string encoded = QuoteIfNeeded(ToUtf8(value));
  const std::string folded_section = Fold(section_name);
  const std::string folded_key = Fold(key_name);

  if (const auto* sections = Sections(folded_section)) {
    for (std::size_t s : *sections) {
      const std::vector<std::size_t> found = KeyLines(sections_[s], folded_key, true);
      if (found.empty()) continue;
      // The line keeps the key's spelling as the file has it; its text moves to the end of text_.
      Line& line = lines_[found.front()];
      // The text is built as a separate string first, since the key name is a view into text_,
      // which the append may reallocate.
      const std::string text = std::string(KeyName(Text(line))) + "=" + encoded;
      line.begin = text_.size();
      line.size = text.size();
      text_.append(text);
      return;
    }
    // A key found in none of the sections with this name goes to the first of them.
    const std::size_t s = sections->front();
    const std::size_t index = AppendLine(key_name + "=" + encoded, Kind::kKey);
    sections_[s].added.push_back(index);
    return;
  }

  const std::size_t header = AppendLine("[" + section_name + "]", Kind::kSection);
  Section created;
  created.header = header;
  // The range is empty on purpose: header + 1 is the index the key line gets below, and it is
  // written through added, so a wider range would write it twice.
  created.first = created.end = header + 1;
  created.insert_after = header;
  created.keys.emplace();
  const std::size_t s = sections_.size();
  sections_.push_back(std::move(created));
  by_name_[folded_section].push_back(s);
  const std::size_t index = AppendLine(key_name + "=" + encoded, Kind::kKey);
  sections_[s].added.push_back(index);
}

void IniFile::Remove(const std::u16string& section, const std::u16string& key) {
  const auto* sections = Sections(Fold(ToUtf8(section)));
  if (!sections) return;
  const std::string folded_key = Fold(ToUtf8(key));
  for (std::size_t s : *sections) {
    // Every duplicate is marked, in every section of the name; removing only the first would bring
    // the next one to light in Find.
    for (std::size_t i : KeyLines(sections_[s], folded_key)) lines_[i].kind = Kind::kRemoved;
  }
}

std::string IniFile::Serialize() const {
  std::string out;
  out.reserve(text_.size() + kBom.size());
  if (bom_) out.append(kBom);
  bool unended = false;  // the line written last has no line ending yet
  const auto emit = [&](std::size_t i) {
    const Line& line = lines_[i];
    if (line.kind == Kind::kRemoved) return;
    // A last line without an ending gets one only when another line follows: "[s]", LF, "a=1" with
    // b set to 2 ends as "a=1", LF, "b=2", LF.
    if (unended) out.append(newline());
    out.append(Text(line));
    if (line.ending == Ending::kCrLf) out.append("\r\n");
    if (line.ending == Ending::kLf) out.append("\n");
    unended = line.ending == Ending::kNone;
  };
  for (const Section& section : sections_) {
    if (section.header != Section::kNoLine) emit(section.header);
    // With no read keys, insert_after is the header, which lies outside the loop's range below, so
    // the added keys are written here.
    if (section.insert_after == section.header && section.header != Section::kNoLine) {
      for (std::size_t i : section.added) emit(i);
    }
    for (std::size_t i = section.first; i < section.end; ++i) {
      emit(i);
      // The test is on position, not on what was written: a removed last key still marks the place
      // for added ones.
      if (i == section.insert_after) {
        for (std::size_t a : section.added) emit(a);
      }
    }
  }
  return out;
}

IniFile IniFile::Load(const std::string& path) {
  const std::optional<std::string> bytes = ReadWholeFile(path, kWhat);
  return bytes ? Parse(*bytes) : IniFile();
}

void IniFile::Save(const std::string& path) const { SaveFileAtomically(path, Serialize(), kWhat); }

}  // namespace sorvel::platform
