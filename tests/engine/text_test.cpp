/*
 * Checks the basic text helpers: splitting at a delimiter, replacing, taking a file extension, and
 * reading a number. They work on UTF-16 strings and report "not there" in different ways: SplitStr
 * and ReadAsNumber give an empty optional, GetFileExt an empty string, and ReplaceStr the text
 * unchanged. The number tests are split into plain values, values beyond the range of double, and
 * refused input.
 */
#include "engine/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace sorvel {
namespace {

using Parts = std::vector<std::u16string>;

struct SplitCase {
  const char* name;
  std::u16string text;
  std::u16string delimiter;
  // Nothing means that the delimiter does not occur, which differs from a list with one empty
  // part.
  std::optional<Parts> expected;
};

TEST(SplitStr, Cases) {
  // One empty part at the end is dropped, while those at the start or in the middle stay: "/"
  // gives a single empty part, and "a//b" gives three parts.
  const SplitCase cases[] = {
      {"windows_path", u"C:\\Data\\Photos", u"\\", Parts{u"C:", u"Data", u"Photos"}},
      {"drive_root", u"C:\\", u"\\", Parts{u"C:"}},
      {"unc", u"\\\\server\\share", u"\\", Parts{u"", u"", u"server", u"share"}},
      {"no_delimiter", u"abc", u"\\", std::nullopt},
      {"empty_text", u"", u"\\", std::nullopt},
      {"posix_path", u"/home/u/Photos", u"/", Parts{u"", u"home", u"u", u"Photos"}},
      {"posix_root", u"/", u"/", Parts{u""}},
      {"double_delimiter", u"a//b", u"/", Parts{u"a", u"", u"b"}},
      {"long_delimiter", u"a--b--", u"--", Parts{u"a", u"b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SplitStr(c.text, c.delimiter), c.expected);
  }
}

TEST(SplitStr, CapsAt1025Parts) {
  std::u16string text = u"p";
  // 1100 delimiters would make 1101 parts, well past the cap.
  for (int i = 0; i < 1100; ++i) text += u"\\p";
  const auto parts = SplitStr(text, u"\\");
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->size(), 1025u);
}

struct ReplaceCase {
  const char* name;
  std::u16string text, find, replacement, expected;
};

TEST(ReplaceStr, Cases) {
  // The search goes from left to right and continues behind each replacement: in "aaa" the first
  // "aa" becomes "b" and the lone "a" stays. An empty search text changes nothing.
  const ReplaceCase cases[] = {
      {"dash_to_underscore", u"a-b-c", u"-", u"_", u"a_b_c"},
      {"delete", u"a-b-c", u"-", u"", u"abc"},
      {"empty_find", u"a-b-c", u"", u"_", u"a-b-c"},
      {"case_sensitive", u"ABC", u"b", u"x", u"ABC"},
      {"no_overlap", u"aaa", u"aa", u"b", u"ba"},
      {"replacement_not_searched", u"a", u"a", u"aa", u"aa"},
      {"empty_text", u"", u"a", u"b", u""},
      {"japanese", u"写真フォルダ", u"写真", u"Photo", u"Photoフォルダ"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReplaceStr(c.text, c.find, c.replacement), c.expected);
  }
}

TEST(GetFileExt, Cases) {
  // The extension is what follows the last dot, even if the name starts with that dot.
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"report.txt", u"txt"}, {u"archive.tar.gz", u"gz"}, {u".profile", u"profile"},
      {u"README", u""},        {u"name.", u""},            {u"", u""},
  };
  for (const auto& [name, ext] : cases) EXPECT_EQ(GetFileExt(name), ext);
}

TEST(ReadAsNumber, AcceptsPlainNumbers) {
  const std::pair<std::u16string, double> cases[] = {
      {u"0", 0},     {u"200", 200},   {u"1.5", 1.5},   {u" 12 ", 12}, {u"12.", 12},
      {u".5", 0.5},  {u"-3", -3},     {u"+4", 4},      {u"1e2", 100}, {u"2.5E-1", 0.25},
      {u"\t7", 7},
  };
  for (const auto& [text, value] : cases) {
    SCOPED_TRACE(std::string(text.begin(), text.end()));
    const auto got = ReadAsNumber(text);
    ASSERT_TRUE(got);
    // Allows a few units in the last place; the out-of-range test below compares exactly.
    EXPECT_DOUBLE_EQ(*got, value);
  }
}

TEST(ReadAsNumber, OutOfRangeKeepsSignAndMagnitude) {
  // This is 1e-401 and the next is 1e400, so the size comes from the digits and not from an
  // exponent. Shifting them by e+5 or e-5 still leaves both out of range.
  const std::u16string tiny_by_mantissa = u"0." + std::u16string(400, u'0') + u"1";
  const std::u16string huge_by_mantissa = u"1" + std::u16string(400, u'0');
  // Too small gives zero and too large gives the largest finite double, never infinity; the sign
  // is kept in both.
  const std::pair<std::u16string, double> cases[] = {
      {u"1e-400", 0.0},
      {u"-1e-400", -0.0},
      {tiny_by_mantissa, 0.0},
      {u"-" + tiny_by_mantissa, -0.0},
      {tiny_by_mantissa + u"e+5", 0.0},
      {u"1e400", std::numeric_limits<double>::max()},
      {u"-1e400", -std::numeric_limits<double>::max()},
      {huge_by_mantissa, std::numeric_limits<double>::max()},
      {huge_by_mantissa + u"e-5", std::numeric_limits<double>::max()},
      {u"0.001e999", std::numeric_limits<double>::max()},
  };
  for (const auto& [text, value] : cases) {
    // The label is cut to 12 characters, as some inputs are over 400 long.
    SCOPED_TRACE(std::string(text.begin(), text.begin() + std::min<std::ptrdiff_t>(std::ssize(text), 12)));
    const auto got = ReadAsNumber(text);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, value);
    // Needed because -0.0 == 0.0 holds, so the comparison above cannot see a lost sign.
    EXPECT_EQ(std::signbit(*got), std::signbit(value));
  }
}

TEST(ReadAsNumber, RefusesEverythingElse) {
  // Includes forms that strtod would take, in whole or in part, such as "inf", "0x10" and "1a", as
  // well as full-width digits and a grouping comma.
  const std::u16string cases[] = {u"",    u" ",    u"a",   u"1a",  u"inf", u"nan", u"0x10",
                                  u".",   u"-",    u"1e",  u"1e+", u"1 2", u"１２", u"1,000",
                                  u"e5",  u"--1"};
  for (const auto& text : cases) {
    SCOPED_TRACE(std::string(text.begin(), text.end()));
    EXPECT_FALSE(ReadAsNumber(text));
  }
}

}  // namespace
}  // namespace sorvel
