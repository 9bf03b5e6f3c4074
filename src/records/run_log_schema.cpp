/*
 * Turns the parts of a run's records into JSON and back, so that the writer and the reader of a
 * log agree on names and forms. Each Put function has a counterpart that reads its members and
 * gives an empty result when they are missing or malformed, instead of throwing. File records are
 * mostly written as text by AppendFileLine, without building a document; FileLine and Dump serve
 * it for text that is not valid UTF-8, and both ways must give the same members.
 */
#include "records/run_log_schema.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <string_view>
#include <utility>

#include "core/utf.h"
#include "system/system_path.h"

namespace sorvel::platform::run_log {
namespace {

// These texts are what the logs hold. With a name changed here, OutcomeOf no longer knows the one
// in older logs, and the reader skips those file records. An outcome missing from the table is
// written as "", which reads back as no outcome.
const std::pair<FileOutcome, const char*> kOutcomeNames[] = {
    {FileOutcome::kCopied, "copied"},           {FileOutcome::kNumbered, "numbered"},
    {FileOutcome::kHidden, "hidden"},           {FileOutcome::kNotNormal, "not_normal"},
    {FileOutcome::kNoFreeNumber, "no_free_number"}, {FileOutcome::kNameTooLong, "name_too_long"},
    {FileOutcome::kAlreadyThere, "already_there"}, {FileOutcome::kFailed, "failed"},
};

const std::pair<RunEnd, const char*> kEndNames[] = {
    {RunEnd::kNoDestination, "no_destination"}, {RunEnd::kCompleted, "completed"},
    {RunEnd::kStopped, "stopped"},              {RunEnd::kCancelled, "cancelled"},
    {RunEnd::kCreationFailed, "creation_failed"}, {RunEnd::kFailed, "failed"},
};

template <class Enum, std::size_t N>
const char* NameOf(const std::pair<Enum, const char*> (&names)[N], Enum value) {
  for (const auto& [v, name] : names) {
    if (v == value) return name;
  }
  return "";
}

template <class Enum, std::size_t N>
std::optional<Enum> ValueOf(const std::pair<Enum, const char*> (&names)[N], const std::string& name) {
  for (const auto& [v, text] : names) {
    if (name == text) return v;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> Unsigned(const json& line, const char* key) {
  // The key is looked up first because operator[] on a const document must not be given a missing
  // one. A negative or fractional number gives no value.
  if (!line.contains(key) || !line[key].is_number_unsigned()) return std::nullopt;
  return line[key].get<std::uint64_t>();
}

std::optional<std::int64_t> Signed(const json& line, const char* key) {
  // The parser stores numbers from 0 up as unsigned; is_number_integer accepts both kinds, so
  // times before and after the epoch are read.
  if (!line.contains(key) || !line[key].is_number_integer()) return std::nullopt;
  return line[key].get<std::int64_t>();
}

constexpr char kDigits[] = "0123456789abcdef";

std::string Hex(const std::string& bytes) {
  std::string hex;
  for (const char c : bytes) {
    // Where char is signed, a byte such as 0xe9 would be negative and index outside kDigits. As
    // unsigned it gives 14 and 9, so "e9".
    const auto byte = static_cast<unsigned char>(c);
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

std::string HashText(const ContentHash& hash) {
  // Two halves of 16 digits and the closing null. The zero padding lets StampOf split the text at
  // 16.
  char text[33];
  std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(hash.high),
                static_cast<unsigned long long>(hash.low));
  return text;
}

// A JSON string as the document's dump writes valid UTF-8: the bytes kept, the quote, the
// backslash and the control characters escaped.
void AppendString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += "\\u00";
          out += kDigits[static_cast<unsigned char>(c) >> 4];
          out += kDigits[static_cast<unsigned char>(c) & 15];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

// `"key":`, after the comma that ends the member before.
void AppendKey(std::string& out, std::string_view key) {
  // Just after the opening brace there is no comma to write. Values end in a quote or a digit, so
  // a last '{' can only be the record's own. out must not be empty here.
  if (out.back() != '{') out += ',';
  AppendString(out, key);
  out += ':';
}

template <typename Number>
void AppendNumber(std::string& out, std::string_view key, Number value) {
  AppendKey(out, key);
  // The longest 64-bit value takes 20 characters with its sign. to_chars writes no closing null,
  // so the end pointer gives the length.
  char text[24];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  out.append(text, end);
}

void AppendText(std::string& out, std::string_view key, std::string_view value) {
  AppendKey(out, key);
  AppendString(out, value);
}

std::optional<std::string> Unhex(const std::string& hex) {
  // With the length and digits checked here, stoi below cannot fail on a pair. Capitals are
  // refused, as Hex writes none.
  if (hex.size() % 2 != 0 || hex.find_first_not_of("0123456789abcdef") != std::string::npos) return std::nullopt;
  std::string bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

}  // namespace

const char* OutcomeName(FileOutcome outcome) { return NameOf(kOutcomeNames, outcome); }
std::optional<FileOutcome> OutcomeOf(const std::string& name) { return ValueOf(kOutcomeNames, name); }
const char* EndName(RunEnd end) { return NameOf(kEndNames, end); }
std::optional<RunEnd> EndOf(const std::string& name) { return ValueOf(kEndNames, name); }

void PutPath(json& line, const char* key, const std::u16string& path) {
  const std::string bytes = SystemBytes(path);
  line[key] = bytes;
  // Dump replaces invalid bytes, so the readable member alone would lose the real path. The hex
  // copy under "source_bytes", for the key "source", keeps it exactly.
  if (!IsValidUtf8(bytes)) line[std::string(key) + "_bytes"] = Hex(bytes);
}

std::u16string PathOf(const json& line, const char* key) {
  const std::string bytes_key = std::string(key) + "_bytes";
  if (line.contains(bytes_key) && line[bytes_key].is_string()) {
    // Hex that cannot be read falls through to the readable member.
    if (const std::optional<std::string> bytes = Unhex(line[bytes_key].get<std::string>())) {
      return TextOfSystemBytes(*bytes);
    }
  }
  return line.contains(key) && line[key].is_string() ? TextOfSystemBytes(line[key].get<std::string>())
                                                     : std::u16string();
}

void PutStamp(json& line, const CopyStamp& stamp) {
  line["size"] = stamp.size;
  line["mtime_ns"] = stamp.mtime_ns;
  line["ctime_ns"] = stamp.ctime_ns;
  if (stamp.btime_ns) line["btime_ns"] = *stamp.btime_ns;
  line["device"] = stamp.device;
  line["inode"] = stamp.inode;
  if (stamp.content) line["hash"] = HashText(*stamp.content);
}

std::optional<CopyStamp> StampOf(const json& line) {
  const auto size = Unsigned(line, "size");
  const auto device = Unsigned(line, "device");
  const auto inode = Unsigned(line, "inode");
  const auto mtime = Signed(line, "mtime_ns");
  const auto ctime = Signed(line, "ctime_ns");
  // A stamp is whole or absent: one of these five missing drops it all, while the birth time and
  // the hash may be lacking.
  if (!size || !device || !inode || !mtime || !ctime) return std::nullopt;
  CopyStamp stamp;
  stamp.device = *device;
  stamp.inode = *inode;
  stamp.size = *size;
  stamp.mtime_ns = *mtime;
  stamp.ctime_ns = *ctime;
  stamp.btime_ns = Signed(line, "btime_ns");
  if (line.contains("hash") && line["hash"].is_string()) {
    const std::string hash = line["hash"];
    // A damaged hash drops the whole stamp, so it does not pass for one written without a hash.
    if (hash.size() != 32 || hash.find_first_not_of("0123456789abcdef") != std::string::npos) return std::nullopt;
    stamp.content = ContentHash{std::stoull(hash.substr(0, 16), nullptr, 16), std::stoull(hash.substr(16), nullptr, 16)};
  }
  return stamp;
}

json FolderIdJson(const FolderId& id) { return {{"device", id.device}, {"inode", id.inode}}; }

std::optional<FolderId> FolderIdOf(const json& line, const char* key) {
  if (!line.contains(key) || !line[key].is_object()) return std::nullopt;
  const auto device = Unsigned(line[key], "device");
  const auto inode = Unsigned(line[key], "inode");
  if (!device || !inode) return std::nullopt;
  return FolderId{*device, *inode};
}

// An indent of -1 keeps the record on one line without spaces; the reader looks for "type":"undo"
// in just that form. Line breaks inside strings are escaped, so the newline added here is the only
// one.
std::string Dump(const json& line) { return line.dump(-1, ' ', false, json::error_handler_t::replace) + "\n"; }

json FileLine(const FileResult& file, const std::u16string& source, const std::u16string& target) {
  json line = {{"type", "file"},
               {"slot", file.slot},
               {"result", OutcomeName(file.outcome)},
               {"number", file.number}};
  PutPath(line, "source", source);
  PutPath(line, "target", target);
  if (file.stamp && IsCommitted(file.outcome)) PutStamp(line, *file.stamp);
  if (!file.error.empty()) line["error"] = ToUtf8(file.error);
  return line;
}

void AppendFileLine(std::string& out, const FileResult& file, const std::u16string& source,
                    const std::u16string& target) {
  const std::string source_bytes = SystemBytes(source);
  const std::string target_bytes = SystemBytes(target);
  const std::string error = ToUtf8(file.error);
  // Text that is not UTF-8 takes the document's replacement and its "_bytes" members.
  if (!IsValidUtf8(source_bytes) || !IsValidUtf8(target_bytes) || !IsValidUtf8(error)) {
    out += Dump(FileLine(file, source, target));
    return;
  }
  // Null unless the file was committed and has a stamp, the same condition as in FileLine.
  const CopyStamp* stamp = file.stamp && IsCommitted(file.outcome) ? &*file.stamp : nullptr;
  // The members in the document's order, which sorts them by name.
  out += '{';
  // A new member must go into FileLine too, and here in its sorted place. A hidden file in slot 3
  // gives {"number":0,"result":"hidden","slot":3,"source":"/a","target":"/b","type":"file"}.
  if (stamp && stamp->btime_ns) AppendNumber(out, "btime_ns", *stamp->btime_ns);
  if (stamp) AppendNumber(out, "ctime_ns", stamp->ctime_ns);
  if (stamp) AppendNumber(out, "device", stamp->device);
  if (!error.empty()) AppendText(out, "error", error);
  if (stamp && stamp->content) AppendText(out, "hash", HashText(*stamp->content));
  if (stamp) AppendNumber(out, "inode", stamp->inode);
  if (stamp) AppendNumber(out, "mtime_ns", stamp->mtime_ns);
  AppendNumber(out, "number", file.number);
  AppendText(out, "result", OutcomeName(file.outcome));
  if (stamp) AppendNumber(out, "size", stamp->size);
  AppendNumber(out, "slot", file.slot);
  AppendText(out, "source", source_bytes);
  AppendText(out, "target", target_bytes);
  AppendText(out, "type", "file");
  out += "}\n";
}

std::string UtcNow() {
  using namespace std::chrono;
  // Rounded down to whole milliseconds, so the fraction stays within three digits: 7 ms prints as
  // .007.
  const auto now = floor<milliseconds>(system_clock::now());
  const sys_days day = floor<days>(now);
  const year_month_day date(day);
  const hh_mm_ss time(now - day);
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
  return text;
}

}  // namespace sorvel::platform::run_log
