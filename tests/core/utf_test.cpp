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
  const std::string cases[] = {"\xff", "\xc0\xaf", "\xe3\x81", "\xed\xa0\x80", "\x82\xa0"};
  for (const auto& bytes : cases) {
    EXPECT_FALSE(IsValidUtf8(bytes));
    EXPECT_NE(FromUtf8(bytes).find(u'\xFFFD'), std::u16string::npos);
  }
  EXPECT_EQ(ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace sorvel
