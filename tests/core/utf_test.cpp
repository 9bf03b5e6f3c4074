/*
 * Checks conversion between UTF-16 and UTF-8 in both directions, including input that is malformed
 * on either side, which must give U+FFFD instead of an error.
 */
#include "core/utf.h"

#include <gtest/gtest.h>

namespace sorvel {
namespace {

TEST(Utf, RoundTripsJapaneseAndAstralText) {
  const std::u16string text = u"写真/フォルダ 😀 a";
  EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
  EXPECT_TRUE(IsValidUtf8(ToUtf8(text)));
}

TEST(Utf, MalformedBytesBecomeReplacementCharacters) {
  // Respectively a byte UTF-8 never uses, an overlong slash, a three-byte sequence cut short, an
  // encoded surrogate, and a continuation byte with no lead.
  const std::string cases[] = {"\xff", "\xc0\xaf", "\xe3\x81", "\xed\xa0\x80", "\x82\xa0"};
  for (const auto& bytes : cases) {
    EXPECT_FALSE(IsValidUtf8(bytes));
    EXPECT_NE(FromUtf8(bytes).find(u'\xFFFD'), std::u16string::npos);
  }
  EXPECT_EQ(ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
}

TEST(Utf, EncodesEachWidthAndAppendsAfterWhatIsThere) {
  struct Case {
    std::u16string text;
    std::string utf8;
  };
  // With two high surrogates before a low one, only the first is replaced and the second still
  // forms its pair. A unit of 写 takes 3 bytes, a pair 4 for two units.
  const Case cases[] = {
      {u"", ""},
      {u"a/b.txt", "a/b.txt"},
      {u"\u00e9", "\xC3\xA9"},
      {u"写", "\xE5\x86\x99"},
      {u"😀", "\xF0\x9F\x98\x80"},
      {u"x\xDC00y", "x\xEF\xBF\xBDy"},        // a low surrogate alone
      {u"\xD83D", "\xEF\xBF\xBD"},             // a high surrogate at the end
      {u"\xD83D\xD83D\xDE00", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
      {u"写写写写", "\xE5\x86\x99\xE5\x86\x99\xE5\x86\x99\xE5\x86\x99"},  // the widest a unit takes
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToUtf8(c.text), c.utf8);
    std::string out = "head:";
    AppendUtf8(c.text, out);
    EXPECT_EQ(out, "head:" + c.utf8);
  }
}

}  // namespace
}  // namespace sorvel
