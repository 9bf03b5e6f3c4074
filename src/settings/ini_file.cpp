/*
 * Parses an INI document into line records that point into two buffers, looks keys up through hash
 * indexes and writes the document out again. ParseText classifies the lines and fixes the range of
 * each section; Find, Set and Remove reach a key through Sections and then KeyLines. Edits leave
 * raw_ alone: a changed or new line puts its text at the end of extra_, and a removed line is only
 * marked. Line and section numbers therefore stay valid while the document changes, which the
 * indexes rely on. Serialize decides where added keys appear.
 */
#include "settings/ini_file.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "core/messages.h"
#include "core/utf.h"
#include "system/atomic_file.h"
#include "system/text_encoding.h"

namespace sorvel::platform {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr Message kWhat = msg::kSettingsFile;

// Offsets are 32-bit to keep a line small: a document is at most kMaxBytes and the changes to it.
std::uint32_t Offset(std::size_t n) {
  // The largest 32-bit value is left out because kNoLine uses it: no line index that passes here
  // can be mistaken for "no line".
  if (n > std::numeric_limits<std::uint32_t>::max() - 1) throw std::length_error(msg::kSettingsDocumentTooLarge);
  return static_cast<std::uint32_t>(n);
}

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
  // A lone quote is too short to be a pair and stays. Only the outer pair goes: ""x"" gives "x",
  // with its quotes.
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

// Compares without building a folded copy of `name`. `folded` must come from Fold already, since
// only `name` is trimmed and lowered here.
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

// Trims and folds as Fold does, so a name as spelled in the file and its folded form hash alike;
// the index lookups depend on that.
std::uint32_t FoldedHash(std::string_view name) {
  std::uint32_t h = 2166136261u;  // FNV-1a
  for (char c : Trim(name)) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  }
  return h;
}

// The parts of one key line: the name before the first "=" and the value after it.
std::string_view KeyName(std::string_view line) { return Trim(line.substr(0, line.find('='))); }

// Splits at the first "=", so a=b=c has the value b=c.
std::string_view KeyValue(std::string_view line) {
  return Unquote(Trim(line.substr(line.find('=') + 1)));
}

// A value that blanks or a pair of quotes would change on reading is written inside quotes, so
// that it reads back exactly as it was.
std::string QuoteIfNeeded(std::string value) {
  if (value.empty()) return value;
  // A value "x" that has its own quotes is written as ""x"", and Unquote then takes off just the
  // added pair. The empty value has returned above, as front() and back() need a character.
  const bool changes = IsBlank(value.front()) || IsBlank(value.back()) ||
                       (value.size() >= 2 && IsQuote(value.front()) && value.front() == value.back());
  return changes ? "\"" + value + "\"" : value;
}

bool HasLineBreakOrNul(std::string_view s) {
  // The length is given because the set contains a NUL, where a plain C string would end.
  return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// A "]" is refused because SectionName stops at the first one, and outer blanks because matching
// trims them away.
void CheckSectionName(std::string_view name) {
  if (name.empty() || Trim(name) != name || HasLineBreakOrNul(name) ||
      name.find(']') != std::string_view::npos) {
    throw std::invalid_argument(msg::kBadSectionName + name);
  }
}

// Refuses names that would not parse back as the same key: an "=" would cut the name short, and a
// leading ";" or "#" would turn the line into a comment.
void CheckKeyName(std::string_view name) {
  if (name.empty() || Trim(name) != name || HasLineBreakOrNul(name) ||
      name.find('=') != std::string_view::npos || name.front() == '[' || name.front() == ';' ||
      name.front() == '#') {
    throw std::invalid_argument(msg::kBadKeyName + name);
  }
}

}  // namespace

// Section 0 is present from the start, so ParseText can use sections_.back() before it meets a
// header.
IniFile::IniFile() { sections_.emplace_back(); }

IniFile IniFile::Parse(std::string_view bytes) {
  if (bytes.size() > kMaxBytes) throw std::length_error(msg::kSettingsDocumentTooLarge);
  return FromBytes(std::string(bytes));
}

IniFile IniFile::FromBytes(std::string bytes) {
  if (bytes.size() > kMaxBytes) throw std::length_error(msg::kSettingsDocumentTooLarge);
  IniFile doc;
  if (std::string_view(bytes).starts_with(kBom)) {
    doc.bom_ = true;
    bytes.erase(0, kBom.size());
  }
  doc.raw_ = std::move(bytes);
  doc.ParseText();
  return doc;
}

void IniFile::ParseText() {
  // A file with no LF at all but CRs has the old Macintosh's line endings.
  const char separator =
      raw_.find('\n') == std::string::npos && raw_.find('\r') != std::string::npos ? '\r' : '\n';
  // One check of the whole text spares the check of each line in the usual case.
  const bool all_utf8 = IsUtf8(raw_);
  SettingsLineEncoding encoding;
  lines_.reserve(static_cast<std::size_t>(std::count(raw_.begin(), raw_.end(), separator)) + 1);
  bool ending_known = false;
  std::size_t pos = 0;
  while (pos < raw_.size()) {
    Line line;
    line.begin = Offset(pos);
    const std::size_t nl = raw_.find(separator, pos);
    std::size_t size = 0;
    if (nl == std::string::npos) {
      size = raw_.size() - pos;
      pos = raw_.size();
    } else {
      size = nl - pos;
      line.ending = separator == '\r' ? Ending::kCr : Ending::kLf;
      // With "a=1\r\n", nl is 4 and size drops from 4 to 3, so the CR belongs to the ending and
      // not to the text.
      if (separator == '\n' && size > 0 && raw_[nl - 1] == '\r') {
        --size;
        line.ending = Ending::kCrLf;
      }
      pos = nl + 1;
    }
    line.size = Offset(size);
    if (!ending_known && line.ending != Ending::kNone) {
      newline_ = line.ending;
      ending_known = true;
    }
    const std::string_view bytes(raw_.data() + line.begin, line.size);
    // Each line is decoded on its own, so that one line of another encoding garbles no other.
    if (!all_utf8 && !IsUtf8(bytes)) {
      // Remembers where this line's decoded text starts in extra_, both for its offsets and to cut
      // it off again if the line turns out never to be read.
      const std::size_t mark = extra_.size();
      if (bom_) {
        // The mark says UTF-8: bytes that do not decode become U+FFFD rather than another encoding.
        extra_.append(ToUtf8(FromUtf8(bytes)));
      } else {
        encoding.AppendUtf8(bytes, extra_);
      }
      line.where = Where::kDecoded;
      line.begin = Offset(mark);
      line.size = Offset(extra_.size() - mark);
    }
    const std::uint32_t index = Offset(lines_.size());
    const std::string_view t = Trim(Text(line));
    // Text after the "]" is ignored for the name but kept in the line. A line with "[" and no "]"
    // goes on to the key test, so "[a=1" is a key named "[a".
    if (!t.empty() && t.front() == '[' && t.find(']') != std::string_view::npos) {
      line.kind = Kind::kSection;
      sections_.back().end = index;
      Section section;
      section.header = index;
      section.first = index + 1;
      section.insert_after = index;
      sections_.push_back(section);
    } else if (!t.empty() && t.front() != ';' && t.front() != '#' && t.find('=') != std::string_view::npos &&
               !KeyName(t).empty()) {
      line.kind = Kind::kKey;
      // Moves on with each key, so that new keys land after the last one and before any blank
      // lines or comments that close the section.
      sections_.back().insert_after = index;
    } else {
      // A line that is never read needs no text of its own: it joins the run of such lines
      // before it, whose bytes it follows in the file.
      if (line.where == Where::kDecoded) {
        // The decoded text is the last thing in extra_, so shrinking removes exactly that; the
        // line then points back at its raw bytes.
        extra_.resize(line.begin);
        line.where = Where::kRaw;
        line.begin = Offset(static_cast<std::size_t>(bytes.data() - raw_.data()));
        line.size = Offset(bytes.size());
      }
      if (!lines_.empty() && lines_.back().kind == Kind::kOther) {
        Line& run = lines_.back();
        // The run grows to the end of this line and takes in the endings between. For ";
        // a\n\n;b\n" the size goes from 3 to 4 to 7, and only the last ending is kept apart.
        run.size = Offset(line.begin + line.size - run.begin);
        run.ending = line.ending;
        continue;
      }
      lines_.push_back(line);
      continue;
    }
    if (line.where == Where::kDecoded) {
      // Lines are added in rising order, which keeps raw_ranges_ sorted for the binary search in
      // Bytes.
      raw_ranges_.push_back({index, Offset(static_cast<std::size_t>(bytes.data() - raw_.data())),
                             Offset(bytes.size())});
    }
    lines_.push_back(line);
  }
  sections_.back().end = Offset(lines_.size());
  // Runs of lines never read can leave most of the room reserved above unused.
  if (lines_.size() < lines_.capacity() / 2) lines_.shrink_to_fit();
}

// The view points into a buffer: one into extra_ may dangle once AppendText has run.
std::string_view IniFile::Text(const Line& line) const {
  const std::string& buffer = line.where == Where::kRaw ? raw_ : extra_;
  return {buffer.data() + line.begin, line.size};
}

std::string_view IniFile::Bytes(std::uint32_t i) const {
  const Line& line = lines_[i];
  if (line.where != Where::kDecoded) return Text(line);
  // The search always hits, because ParseText records a range for every decoded line it keeps.
  const auto it = std::lower_bound(raw_ranges_.begin(), raw_ranges_.end(), i,
                                   [](const RawRange& r, std::uint32_t l) { return r.line < l; });
  return {raw_.data() + it->begin, it->size};
}

std::string_view IniFile::newline() const {
  switch (newline_) {
    case Ending::kCrLf: return "\r\n";
    case Ending::kCr: return "\r";
    default: return "\n";
  }
}

// Indexes only the lines parsed from the file; added keys are looked up in added_. The index
// outlives edits, since Set keeps the name of a line it rewrites and KeyLines checks the kind
// again after Remove.
const IniFile::Index& IniFile::Keys(std::uint32_t s) const {
  const auto found = keys_.find(s);
  if (found != keys_.end()) return found->second;
  Index& keys = keys_[s];
  const Section& section = sections_[s];
  for (std::uint32_t i = section.first; i < section.end; ++i) {
    if (lines_[i].kind == Kind::kKey) keys.emplace_back(FoldedHash(KeyName(Text(lines_[i]))), i);
  }
  // Sorting by hash and then line number leaves duplicates of a key in file order.
  std::sort(keys.begin(), keys.end());
  return keys;
}

std::vector<std::uint32_t> IniFile::KeyLines(std::uint32_t s, std::string_view folded_key,
                                             bool first_only) const {
  std::vector<std::uint32_t> found;
  const auto matches = [&](std::uint32_t i) {
    return lines_[i].kind == Kind::kKey && EqualsFolded(KeyName(Text(lines_[i])), folded_key) &&
           !(first_only && !found.empty());
  };
  const Index& keys = Keys(s);
  const std::uint32_t hash = FoldedHash(folded_key);
  auto it = std::lower_bound(keys.begin(), keys.end(), std::pair<std::uint32_t, std::uint32_t>(hash, 0));
  for (; it != keys.end() && it->first == hash; ++it) {
    if (matches(it->second)) found.push_back(it->second);
  }
  // Added keys come second because Serialize writes them after the section's last key from the
  // file.
  if (const auto added = added_.find(s); added != added_.end()) {
    for (std::uint32_t i : added->second) {
      if (matches(i)) found.push_back(i);
    }
  }
  return found;
}

// For "[Main] x" the bracket is at 5, so 4 characters from position 1 give "Main". Not for section
// 0, which has no header line. Blanks inside the brackets remain; the hash and the comparison trim
// them.
std::string_view IniFile::SectionName(std::uint32_t s) const {
  const std::string_view t = Trim(Text(lines_[sections_[s].header]));
  return t.substr(1, t.find(']') - 1);
}

std::vector<std::uint32_t> IniFile::Sections(std::string_view folded_section) const {
  if (!section_index_) {
    Index& index = section_index_.emplace();
    index.reserve(sections_.size() - 1);
    // Starts at 1 because section 0 has no name to look up.
    for (std::uint32_t s = 1; s < sections_.size(); ++s) index.emplace_back(FoldedHash(SectionName(s)), s);
    std::sort(index.begin(), index.end());
  }
  std::vector<std::uint32_t> found;
  const std::uint32_t hash = FoldedHash(folded_section);
  auto it = std::lower_bound(section_index_->begin(), section_index_->end(),
                             std::pair<std::uint32_t, std::uint32_t>(hash, 0));
  for (; it != section_index_->end() && it->first == hash; ++it) {
    if (EqualsFolded(SectionName(it->second), folded_section)) found.push_back(it->second);
  }
  return found;
}

std::uint32_t IniFile::AppendText(std::string_view text) {
  const std::uint32_t begin = Offset(extra_.size());
  // Called only for its check: text that would pass the limit throws before extra_ changes.
  Offset(extra_.size() + text.size());
  extra_.append(text);
  return begin;
}

// The record goes to the end of lines_, outside every section's parsed range; the caller must link
// it through added_ or a section header, or Serialize will not write it.
std::uint32_t IniFile::AppendLine(std::string_view text, Kind kind) {
  Line line;
  line.begin = AppendText(text);
  line.size = Offset(text.size());
  line.ending = newline_;
  line.kind = kind;
  line.where = Where::kNew;
  lines_.push_back(line);
  return Offset(lines_.size() - 1);
}

std::optional<std::u16string> IniFile::Find(const std::u16string& section,
                                            const std::u16string& key) const {
  const std::string folded_key = Fold(ToUtf8(key));
  // Sections of the same name act as one: a key missing from the first is still found in the
  // second.
  for (std::uint32_t s : Sections(Fold(ToUtf8(section)))) {
    const std::vector<std::uint32_t> found = KeyLines(s, folded_key, true);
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
  CheckSectionName(section_name);
  CheckKeyName(key_name);
  // The last of the checks, all made before the first change, so a refused name or value leaves
  // the document as it was.
  if (!Storable(value)) throw std::invalid_argument(msg::kValueHoldsLineBreak);
  const std::string encoded = QuoteIfNeeded(ToUtf8(value));
  const std::string folded_section = Fold(section_name);
  const std::string folded_key = Fold(key_name);

  const std::vector<std::uint32_t> sections = Sections(folded_section);
  for (std::uint32_t s : sections) {
    // Only the first live line is rewritten, since that is the one Find reads; later duplicates
    // stay as they are.
    const std::vector<std::uint32_t> found = KeyLines(s, folded_key, true);
    if (found.empty()) continue;
    Line& line = lines_[found.front()];
    // A value written again as it reads keeps its line as the file has it, whatever the encoding.
    if (KeyValue(Text(line)) == ToUtf8(value)) return;
    // The line keeps the key's spelling as the file has it; its new text goes to extra_.
    const std::string text = std::string(KeyName(Text(line))) + "=" + encoded;
    // `text` has its own copy of the key name, which may have been a view into extra_, the buffer
    // that grows here.
    line.begin = AppendText(text);
    line.size = Offset(text.size());
    // The ending is not touched, so the rewritten line keeps the one it had in the file.
    line.where = Where::kNew;
    return;
  }
  if (!sections.empty()) {
    added_[sections.front()].push_back(AppendLine(key_name + "=" + encoded, Kind::kKey));
    return;
  }

  const std::uint32_t header = AppendLine("[" + section_name + "]", Kind::kSection);
  Section created;
  created.header = header;
  // The parsed range is empty: the keys of a section made here are listed in added_ alone.
  created.first = created.end = header + 1;
  created.insert_after = header;
  const std::uint32_t s = Offset(sections_.size());
  sections_.push_back(created);
  keys_[s];
  // An index already built must learn of the section, or the next Set would miss it and append a
  // second header. One not yet built will pick it up from sections_.
  if (section_index_) {
    const std::pair<std::uint32_t, std::uint32_t> entry(FoldedHash(folded_section), s);
    section_index_->insert(std::upper_bound(section_index_->begin(), section_index_->end(), entry), entry);
  }
  added_[s].push_back(AppendLine(key_name + "=" + encoded, Kind::kKey));
}

void IniFile::Remove(const std::u16string& section, const std::u16string& key) {
  const std::string folded_key = Fold(ToUtf8(key));
  for (std::uint32_t s : Sections(Fold(ToUtf8(section)))) {
    // Marks every duplicate in every section of that name; were only the first removed, Find would
    // return the next one.
    for (std::uint32_t i : KeyLines(s, folded_key)) lines_[i].kind = Kind::kRemoved;
  }
}

std::string IniFile::Serialize() const {
  std::string out;
  out.reserve(raw_.size() + extra_.size() + kBom.size());
  if (bom_) out.append(kBom);
  bool unended = false;  // the line written last has no line ending yet
  // After a UTF-8 byte-order mark every line the program writes is UTF-8; otherwise the system says.
  const SettingsLineEncoding encoding;
  const auto emit = [&](std::uint32_t i) {
    const Line& line = lines_[i];
    // Returns before the pending line ending is written, so a removed line leaves no empty line
    // behind.
    if (line.kind == Kind::kRemoved) return;
    // A last line without an ending gets one only when another line follows: adding b=2 to
    // "[s]\na=1" gives "[s]\na=1\nb=2\n".
    if (unended) out.append(newline());
    if (line.where == Where::kNew && !bom_) {
      out.append(encoding.LineBytes(Bytes(i)));
    } else {
      out.append(Bytes(i));
    }
    switch (line.ending) {
      case Ending::kCrLf: out.append("\r\n"); break;
      case Ending::kLf: out.append("\n"); break;
      case Ending::kCr: out.append("\r"); break;
      case Ending::kNone: break;
    }
    unended = line.ending == Ending::kNone;
  };
  static const std::vector<std::uint32_t> kNone;
  for (std::uint32_t s = 0; s < sections_.size(); ++s) {
    const Section& section = sections_[s];
    const auto found = added_.empty() ? added_.end() : added_.find(s);
    const std::vector<std::uint32_t>& added = found == added_.end() ? kNone : found->second;
    if (section.header != kNoLine) emit(section.header);
    // Without any key from the file, the insertion point is the header, which lies outside the
    // loop below and needs its own case.
    if (section.insert_after == section.header && section.header != kNoLine) {
      for (std::uint32_t i : added) emit(i);
    }
    for (std::uint32_t i = section.first; i < section.end; ++i) {
      emit(i);
      // Tested even when emit skipped the line, so a removed last key still marks the place for
      // added ones.
      if (i == section.insert_after) {
        for (std::uint32_t a : added) emit(a);
      }
    }
  }
  return out;
}

IniFile IniFile::Load(const std::string& path, std::size_t max_bytes) {
  // A caller can lower the limit but not raise it above what FromBytes accepts.
  std::optional<std::string> bytes = ReadWholeFile(path, kWhat, std::min(max_bytes, kMaxBytes));
  return bytes ? FromBytes(std::move(*bytes)) : IniFile();
}

// Serialize finishes before the saving starts, so an exception from it leaves the file untouched.
void IniFile::Save(const std::string& path) const { SaveFileAtomically(path, Serialize(), kWhat); }

}  // namespace sorvel::platform
