/*
 * Pins the exact UTF-16 texts that describe a file: its size in KB, its attribute words, the
 * four-line block that shows both, and the path joined from folder and name. The tables run in a
 * loop under SCOPED_TRACE, so a failure names its row and the later rows still run.
 */
#include "engine/file_info_text.h"

#include <gtest/gtest.h>


namespace sorvel {
namespace {

struct KbCase {
  const char* name;
  std::uint64_t bytes;
  std::u16string text;
};

TEST(FormatKb, Cases) {
  // A KB is 1024 bytes and the second decimal is rounded: 5 / 1024 = 0.0049 gives 0.00, 6 / 1024 =
  // 0.0059 gives 0.01. UINT64_MAX is one byte short of 2^64, so there the rounding carries into
  // the whole part.
  const KbCase cases[] = {
      {"zero", 0, u"0.00"},
      {"one_byte_rounds_to_zero", 1, u"0.00"},
      {"half_up", 5, u"0.00"},
      {"six_bytes", 6, u"0.01"},
      {"one_kb", 1024, u"1.00"},
      {"two_kb", 2048, u"2.00"},
      {"one_and_half", 1536, u"1.50"},
      {"below_thousand_no_group", 999 * 1024, u"999.00"},
      {"thousand_grouped", 1000 * 1024, u"1,000.00"},
      {"one_mib", 1048576, u"1,024.00"},
      {"millions", 1234567ull * 1024, u"1,234,567.00"},
      {"largest", UINT64_MAX, u"18,014,398,509,481,984.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatKb(c.bytes), c.text);
  }
}

struct AttrCase {
  const char* name;
  FileAttr attr;
  std::u16string words;
};

TEST(AttributeWords, Cases) {
  // Each word brings a blank on both sides, so two neighbours stand two blanks apart.
  const AttrCase cases[] = {
      {"none", {}, u" Normal "},
      {"archive", {.archive = true}, u" Archive "},
      {"read_only_archive", {.read_only = true, .archive = true}, u" ReadOnly  Archive "},
      {"hidden", {.hidden = true}, u" Hidden "},
      {"system", {.system = true}, u" System "},
      {"directory", {.directory = true}, u" Directory "},
      {"all_in_order",
       {.read_only = true, .hidden = true, .system = true, .directory = true, .archive = true},
       u" ReadOnly  Hidden  System  Directory  Archive "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AttributeWords(c.attr), c.words);
  }
}

TEST(FileInfoText, FourLinesEachEndedByCrLf) {
  // Three blanks end the attribute line: one belongs to the word, two to the line.
  EXPECT_EQ(FileInfoText(u"/d/a.bin", u"a.bin", 2048, {.archive = true}),
            u" /d/a.bin \r\n a.bin \r\n 2.00 KB \r\n Archive   \r\n");
  EXPECT_EQ(FileInfoText(u"/d/ro.txt", u"ro.txt", 0, {.read_only = true}),
            u" /d/ro.txt \r\n ro.txt \r\n 0.00 KB \r\n ReadOnly   \r\n");
}

TEST(FilePathIn, OneSeparatorAlsoAtRoot) {
  EXPECT_EQ(FilePathIn(u"/home/u", u"a.txt"), u"/home/u/a.txt");
  // The root already ends in the separator, so none is added.
  EXPECT_EQ(FilePathIn(u"/", u"a.txt"), u"/a.txt");
}

}  // namespace
}  // namespace sorvel
