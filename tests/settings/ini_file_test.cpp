/*
 * Pins the behaviour of an INI document kept in memory: bytes go in through Parse or Load, values
 * are read with Find or Get, changed with Set and Remove, and leave through Serialize or Save. The
 * parsing tests fix the reading rules and demand that an unedited document gives its bytes back.
 * The edit tests compare whole outputs, so a change to a neighbouring line shows as well. The file
 * tests work in a temporary folder of their own and also look at what is left in it.
 */
#include "settings/ini_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <system_error>

#include "core/utf.h"
#include "ini_test_support.h"
#include "support/temp_folder.h"

namespace sorvel::platform {
namespace {

using sorvel::testing::NamesIn;
using sorvel::testing::ReadFile;
using sorvel::testing::TempFolder;
using sorvel::testing::WriteFile;

// One lookup in one text. A missing key is nullopt, which is kept apart from a key with an empty
// value: `K=` gives an empty string.
struct ReadCase {
  const char* name;
  std::string text;
  std::u16string section, key;
  std::optional<std::u16string> expected;
};

// The first match in file order wins, across repeated sections too: with `[S] A=1 [T] [s] K=2
// A=3`, K is 2 from the second section of that name, while A stays 1. A lone carriage return ends
// lines in a text without line feeds, but in one that has them it belongs to the value. Encoding
// is settled line by line, so UTF-8 and code page 932 can stand side by side.
TEST(IniFileParse, ReadRules) {
  const ReadCase cases[] = {
      {"plain", "[Sorvel]\nPath=/home/u\n", u"Sorvel", u"Path", u"/home/u"},
      {"section_case", "[SORVEL]\nPath=a\n", u"sorvel", u"Path", u"a"},
      {"key_case", "[Sorvel]\npATH=a\n", u"Sorvel", u"Path", u"a"},
      {"blanks_trimmed", "  [ Sorvel ]  \n\t Path \t=  a b \t\n", u"Sorvel", u"Path", u"a b"},
      {"double_quotes_dropped", "[S]\nK=\"  a  \"\n", u"S", u"K", u"  a  "},
      {"single_quotes_dropped", "[S]\nK='a'\n", u"S", u"K", u"a"},
      {"one_pair_only", "[S]\nK=\"\"a\"\"\n", u"S", u"K", u"\"a\""},
      {"unmatched_quotes_kept", "[S]\nK=\"a'\n", u"S", u"K", u"\"a'"},
      {"lone_quote_kept", "[S]\nK=\"\n", u"S", u"K", u"\""},
      {"empty_value", "[S]\nK=\n", u"S", u"K", u""},
      {"equals_in_value", "[S]\nK=a=b\n", u"S", u"K", u"a=b"},
      {"first_duplicate_wins", "[S]\nK=1\nK=2\n", u"S", u"K", u"1"},
      {"duplicate_section_searched_in_order", "[S]\nA=1\n[T]\n[s]\nK=2\nA=3\n", u"S", u"K", u"2"},
      {"first_section_wins", "[S]\nA=1\n[T]\n[s]\nA=3\n", u"S", u"A", u"1"},
      {"crlf", "[S]\r\nK=v\r\n", u"S", u"K", u"v"},
      {"stray_cr_before_line_end", "[S]\r\r\nK=v\r\r\n", u"S", u"K", u"v"},
      {"no_final_line_ending", "[S]\nK=v", u"S", u"K", u"v"},
      {"japanese", "[S]\nK=写真\\出力\n", u"S", u"K", u"写真\\出力"},
      {"key_before_any_section", "K=v\n[S]\n", u"S", u"K", std::nullopt},
      {"comment_is_no_key", "[S]\n;K=v\n#K=w\n", u"S", u"K", std::nullopt},
      {"line_without_equals", "[S]\nK\n", u"S", u"K", std::nullopt},
      {"unclosed_header_is_no_section", "[S]\n[T\nK=v\n", u"S", u"K", u"v"},
      {"key_in_other_section", "[S]\n[T]\nK=v\n", u"S", u"K", std::nullopt},
      {"missing_section", "[T]\nK=v\n", u"S", u"K", std::nullopt},
      {"nul_in_line", Bytes("[S]\nK=a\0b\n"), u"S", u"K", std::u16string(u"a\0b", 3)},
      {"cp932_line_among_utf8", "[S]\nA=写\nK=\x8E\xCA\x90\x5E\n", u"S", u"K", u"写真"},
      {"utf8_line_among_cp932", "[S]\nA=\x8E\xCA\nK=写真\n", u"S", u"K", u"写真"},
      // 0x5D, "]", is the second byte of "ゾ" in code page 932: the line is no section header.
      {"cp932_trail_byte_is_no_bracket", "[S]\n[\x83\x5D=v\nK=w\n", u"S", u"K", u"w"},
      {"cr_only_endings", "[S]\rA=1\rK=v\r", u"S", u"K", u"v"},
      {"cr_inside_a_lf_file_ends_no_line", "[S]\nK=a\rb\n", u"S", u"K", u"a\rb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IniFile::Parse(c.text).Find(c.section, c.key), c.expected);
  }
}

// Covers what a parser easily normalises away: the byte-order mark, blanks around a key, mixed
// line endings, NUL bytes, a missing final ending and bytes valid in no encoding. Unedited lines
// therefore have to be kept as raw bytes, not rebuilt from decoded text.
TEST(IniFileParse, UnchangedDocumentWritesBackByteForByte) {
  const std::string texts[] = {
      "",
      "\xEF\xBB\xBF[Sorvel]\r\nPath=C:\\x\r\n\r\n; note\r\n[Other]\r\n  odd line\r\nk = \"v\" \r\n",
      "no section\n\n\n[a]\nb=c",
      Bytes("[S]\n\0\0\0\nK=\x01\x02\n\r\rjunk\r\n"),
      "[S]\rK=v\r\r; note\rL=w",
      "; caf\xE9\n[S]\nK=\x83\x5C\n\xFF\xFE\n",
      "\xEF\xBB\xBF[S]\nK=\xFF\n",
  };
  for (const auto& t : texts) {
    SCOPED_TRACE(t);
    EXPECT_EQ(IniFile::Parse(t).Serialize(), t);
  }
}

TEST(IniFileEdit, KeepsEverythingElseAndPlacesNewKeysAndSections) {
  IniFile doc = IniFile::Parse(
      "\xEF\xBB\xBF; settings\r\n"
      "[Sorvel]\r\n"
      "  path = old  \r\n"
      "Extra=kept\r\n"
      "\r\n"
      "[Unknown]\r\n"
      "x=1\r\n"
      "[DirTo]\r\n"
      "DirTo1=a\r\n"
      "DirTo2=b\r\n"
      "DirTo2=shadowed\r\n");
  // The lookup ignores case, and the rewritten line keeps the key as the file spells it, `path`,
  // while the blanks around key and value go.
  doc.Set(u"sorvel", u"Path", u"/new");
  // The new key lands behind `Extra=kept` and ahead of the blank line, so the gap before the next
  // section survives.
  doc.Set(u"Sorvel", u"Added", u"v");
  // Both DirTo2 lines have to go. If the first alone were removed, the shadowed one would become
  // the value that is found.
  doc.Remove(u"DirTo", u"dirto2");
  doc.Set(u"DirTo", u"DirTo3", u"c");
  doc.Set(u"FileName", u"FileName-1-1", u"元");
  EXPECT_EQ(doc.Serialize(),
            "\xEF\xBB\xBF; settings\r\n"
            "[Sorvel]\r\n"
            "path=/new\r\n"
            "Extra=kept\r\n"
            "Added=v\r\n"
            "\r\n"
            "[Unknown]\r\n"
            "x=1\r\n"
            "[DirTo]\r\n"
            "DirTo1=a\r\n"
            "DirTo3=c\r\n"
            "[FileName]\r\n"
            "FileName-1-1=元\r\n");
  EXPECT_EQ(doc.Find(u"DirTo", u"DirTo2"), std::nullopt);
}

TEST(IniFileEdit, AppendsAfterALastLineWithoutEnding) {
  IniFile doc = IniFile::Parse("[S]\nK=v");
  // The old last line has to be given an ending first; without it the text would run on as
  // `K=v[T]`.
  doc.Set(u"T", u"K", u"w");
  EXPECT_EQ(doc.Serialize(), "[S]\nK=v\n[T]\nK=w\n");
  IniFile empty;
  empty.Set(u"S", u"K", u"");
  EXPECT_EQ(empty.Serialize(), "[S]\nK=\n");
}

// Reading trims outer blanks and drops one pair of quotes, so ` - ` written bare would come back
// as `-`, and `"quoted"` without its quotes. The written form has to protect such values.
TEST(IniFileEdit, ValuesComeBackExactly) {
  const std::u16string values[] = {
      u" - ", u"\t", u"\"quoted\"", u"'single'", u"\"", u"a\"b", u"", u"写真 ", u"\\\\server\\share",
      u";not a comment", u"[not a section]", u"=", std::u16string(300, u'x'), std::u16string(300, u'漢'),
  };
  IniFile doc;
  // The index comes from the element's address, so `v` must stay a reference into the array; a
  // copy would give a meaningless difference.
  for (const auto& v : values) doc.Set(u"S", u"K" + DecimalText(&v - values), v);
  const IniFile back = IniFile::Parse(doc.Serialize());
  for (const auto& v : values) {
    SCOPED_TRACE(ToUtf8(v));
    EXPECT_EQ(back.Find(u"S", u"K" + DecimalText(&v - values)), v);
  }
}

// A line break would split the line, a `]` would close the header early, and `K=` as a key would
// read back as key K with the value `=v`. A NUL is refused here although Parse accepts one in a
// value.
TEST(IniFileEdit, RefusesWhatTheFileCannotHold) {
  IniFile doc;
  EXPECT_THROW(doc.Set(u"S", u"K", u"a\nb"), std::invalid_argument);
  EXPECT_THROW(doc.Set(u"S", u"K", u"a\rb"), std::invalid_argument);
  EXPECT_THROW(doc.Set(u"S", u"K", std::u16string(u"a\0b", 3)), std::invalid_argument);
  EXPECT_THROW(doc.Set(u"S]", u"K", u"v"), std::invalid_argument);
  EXPECT_THROW(doc.Set(u"S", u"K=", u"v"), std::invalid_argument);
  EXPECT_THROW(doc.Set(u"S", u"", u"v"), std::invalid_argument);
  // A refused Set must leave nothing behind, not even the header of the section it was meant for.
  EXPECT_EQ(doc.Serialize(), "");
}

TEST(IniFileParse, BinaryGarbageNeitherCrashesNorHidesLaterKeys) {
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 rng(20240611);
  std::string bytes;
  for (int i = 0; i < 1 << 20; ++i) bytes.push_back(static_cast<char>(rng() & 0xFF));
  // The leading line feed ends whatever line the garbage stopped in; otherwise the header would be
  // part of that line.
  bytes += "\n[Sorvel]\nPath=after garbage\n";
  IniFile doc = IniFile::Parse(bytes);
  EXPECT_EQ(doc.Get(u"Sorvel", u"Path"), u"after garbage");
  doc.Set(u"Sorvel", u"Path", u"x");
  EXPECT_EQ(IniFile::Parse(doc.Serialize()).Get(u"Sorvel", u"Path"), u"x");
}

TEST(IniFileFile, MissingFileReadsEmptyAndIsNotCreated) {
  TempFolder folder;
  const IniFile doc = IniFile::Load(folder / "Sorvel.ini");
  // Get turns a missing key into an empty string, where Find would give nullopt.
  EXPECT_EQ(doc.Get(u"Sorvel", u"Path"), u"");
  EXPECT_EQ(doc.Serialize(), "");
  EXPECT_TRUE(NamesIn(folder.path()).empty());
}

// On POSIX this open fails with ENOTDIR instead of ENOENT, and Load has to treat both as no file.
TEST(IniFileFile, APathThroughAFileIsAMissingFile) {
  TempFolder folder;
  WriteFile(folder / "Sorvel", "not a folder");
  const IniFile doc = IniFile::Load(folder / "Sorvel/Sorvel.ini");
  EXPECT_EQ(doc.Serialize(), "");
  EXPECT_EQ(ReadFile(folder / "Sorvel"), "not a folder");
}

TEST(IniFileFile, AFolderWhereTheFileShouldBe) {
  TempFolder folder;
  const std::string path = folder / "Sorvel.ini";
  std::filesystem::create_directory(path);
  // ErrorOf gives an empty code when nothing is thrown, so a Load that quietly succeeds fails this
  // check too.
  EXPECT_EQ(ErrorOf([&] { IniFile::Load(path); }), std::errc::is_a_directory);
  IniFile doc;
  doc.Set(u"S", u"K", u"v");
  EXPECT_EQ(ErrorOf([&] { doc.Save(path); }), std::errc::is_a_directory);
  EXPECT_TRUE(std::filesystem::is_directory(path));
  EXPECT_EQ(NamesIn(folder.path()), std::vector<std::string>{"Sorvel.ini"});
}

TEST(IniFileFile, FiftyMegabytesLoadAndSave) {
  TempFolder folder;
  const std::string path = folder / "Sorvel.ini";
  std::string bytes;
  bytes.reserve(52u << 20);
  // 25 MiB of other sections come first, then 25 MiB of other keys inside [DirTo], so the wanted
  // key lies far into both the file and its section. A line of 1 MiB without `=` ends the file.
  for (int s = 0; bytes.size() < (25u << 20); ++s) {
    bytes += "[Junk" + std::to_string(s) + "]\r\n";
    for (int k = 0; k < 100; ++k) bytes += "Key" + std::to_string(k) + "=some value of a junk key\r\n";
  }
  bytes += "[DirTo]\r\n";
  for (int k = 0; bytes.size() < (50u << 20); ++k) bytes += "Other" + std::to_string(k) + "=x\r\n";
  bytes += "DirTo=/dest\r\n" + std::string(1u << 20, 'L') + "\r\n";
  WriteFile(path, bytes);
  IniFile doc = IniFile::Load(path);
  EXPECT_EQ(doc.Get(u"DirTo", u"DirTo"), u"/dest");
  EXPECT_EQ(doc.Get(u"Junk7", u"Key99"), u"some value of a junk key");
  // None of these 256 numbered keys is in the file, so each call has to search the huge section
  // and change nothing; the size check below would show a lost line.
  for (int i = 1; i <= 256; ++i) doc.Remove(u"DirTo", u"DirTo" + DecimalText(i));
  doc.Set(u"DirTo", u"DirTo", u"/new");
  doc.Save(path);
  const std::string written = ReadFile(path);
  EXPECT_EQ(written.size(), bytes.size() - 1);  // "/dest" became "/new"
  EXPECT_EQ(IniFile::Parse(written).Get(u"DirTo", u"DirTo"), u"/new");
}

}  // namespace
}  // namespace sorvel::platform
