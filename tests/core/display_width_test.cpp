/*
 * Checks that text is measured in terminal columns rather than UTF-16 units, and that rows are
 * padded by that measure.
 */
#include "core/display_width.h"

#include <gtest/gtest.h>

namespace sorvel {
namespace {

TEST(DisplayWidth, WideCharactersTakeTwoColumns) {
  const struct {
    const char* name;
    std::u16string text;
    std::size_t width;
  } cases[] = {
      {"ascii", u"--version", 9},
      {"kana_and_kanji", u"パス一覧", 8},
      {"full_width_forms", u"ＭＳ ゴシック", 13},
      {"half_width_katakana", u"ｶﾅ", 2},
      {"ideograph_beyond_the_bmp", u"\U00020B9F", 2},
      {"empty", u"", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DisplayWidth(c.text), c.width);
  }
}

TEST(DisplayWidth, RowsAlignByTheColumnsTheyTake) {
  // The first column is 13 wide, so パス, 4 wide, gets 9 spaces plus the gap of 2.
  EXPECT_EQ(AlignedRows({{u"-v, --version", u"版数"}, {u"パス", u"ファイル"}}),
            u"  -v, --version  版数\n"
            u"  パス           ファイル\n");
}

}  // namespace
}  // namespace sorvel
