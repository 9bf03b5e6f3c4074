/*
 * Checks both directions of names such as "a[042].txt": building one from body, extension and
 * number, and finding the readings of a given text. The two are tied together, since each reading
 * that comes out of the parser is fed back to MakeNumberedName and must give the same text.
 */
#include "engine/numbered_name.h"

#include <gtest/gtest.h>

#include <vector>

namespace sorvel {
namespace {

TEST(NumberedNameTest, MakeGivesBodyNumberAndExtension) {
  // The number is padded to three digits, and an empty extension also drops the dot. Dots within
  // the body are kept.
  const struct {
    const char* name;
    std::u16string body, ext;
    int number;
    std::u16string expected;
  } cases[] = {
      {"worked_example", u"Data-Photos_IMG01", u"jpg", 1, u"Data-Photos_IMG01[001].jpg"},
      {"two_digits", u"a", u"txt", 42, u"a[042].txt"},
      {"last_number", u"a", u"txt", 999, u"a[999].txt"},
      {"no_extension", u"README", u"", 1, u"README[001]"},
      {"dots_in_the_body", u"a.b", u"c", 7, u"a.b[007].c"},
      {"empty_body", u"", u"txt", 3, u"[003].txt"},
      {"japanese", u"写真", u"jpg", 12, u"写真[012].jpg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MakeNumberedName(c.body, c.ext, c.number), c.expected);
  }
  EXPECT_EQ(MakePlainName(u"a.b", u"c"), u"a.b.c");
  EXPECT_EQ(MakePlainName(u"a", u""), u"a");
}

TEST(NumberedNameTest, ParseGivesEveryReadingThatMakeGivesBack) {
  // Numbers run from 001 to 999 with exactly three digits, and the closing bracket must be at the
  // end or right before the last dot. "x[002].t[003]" fits both ways: as number 3 without an
  // extension, or as number 2 with the extension "t[003]". A final dot is refused because an empty
  // extension would be written without one.
  const struct {
    const char* name;
    std::u16string text;
    std::vector<NumberedName> expected;
  } cases[] = {
      {"with_extension", u"p_a[001].txt", {{u"p_a", u"txt", 1}}},
      {"no_extension", u"p_README[151]", {{u"p_README", u"", 151}}},
      {"dot_in_the_body_no_extension", u"v1.2_README[151]", {{u"v1.2_README", u"", 151}}},
      {"brackets_in_the_body", u"x[002][151].txt", {{u"x[002]", u"txt", 151}}},
      {"both_readings", u"x[002].t[003]", {{u"x[002].t", u"", 3}, {u"x", u"t[003]", 2}}},
      {"hidden", u".a[151].txt", {{u".a", u"txt", 151}}},
      {"empty_body", u"[001]", {{u"", u"", 1}}},
      {"japanese", u"旅_写真[151].jpg", {{u"旅_写真", u"jpg", 151}}},
      {"plain_name", u"p_a.txt", {}},
      {"number_zero", u"p_a[000].txt", {}},
      {"four_digits", u"p_a[0151].txt", {}},
      {"two_digits", u"p_a[15].txt", {}},
      {"letter_in_the_number", u"p_a[1a1].txt", {}},
      {"text_after_the_number", u"p_a[151]x.txt", {}},
      {"number_before_an_earlier_dot", u"p_a[151].t.txt", {}},
      {"ends_in_a_dot", u"p_a[151].", {}},
      {"too_short", u"[01]", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const NumberedReadings readings = ParseNumberedName(c.text);
    // The order counts too: the reading without an extension comes first.
    EXPECT_EQ(std::vector<NumberedName>(readings.begin(), readings.end()), c.expected);
    for (const NumberedName& r : readings) {
      EXPECT_EQ(MakeNumberedName(r.body, r.ext, r.number), c.text);
    }
  }
}

}  // namespace
}  // namespace sorvel
