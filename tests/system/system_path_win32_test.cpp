/*
 * Checks that Windows names convert between UTF-8 and UTF-16 without loss, and what happens to
 * text that has no valid form.
 */
#include "system/system_path.h"

#include <gtest/gtest.h>

#include <string>

namespace sorvel::platform {
namespace {

TEST(SystemPathTest, NamesAreUtf16AndHeldAsUtf8) {
  const struct {
    const char* name;
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {"ASCII", "C:\\IMG01.jpg", u"C:\\IMG01.jpg"},
      {"Japanese", "C:\\写真\\夏.jpg", u"C:\\写真\\夏.jpg"},
      {"outside the BMP", "\xF0\x9F\x98\x80.txt", u"\U0001F600.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TextOfSystemBytes(c.bytes), c.text);
    EXPECT_EQ(SystemBytes(c.text), c.bytes);
    EXPECT_EQ(DisplayText(c.text), c.text) << "shown as the system holds it";
  }
  // UTF-8 cannot hold half of a surrogate pair, so U+FFFD takes its place.
  EXPECT_EQ(SystemBytes(u"a\xD800" u"b"), "a\xEF\xBF\xBD" "b") << "a lone surrogate";
  // The explicit length 3 keeps the null in the text.
  EXPECT_EQ(SystemPath(std::u16string(u"a\0b", 3)), std::nullopt);
}

}  // namespace
}  // namespace sorvel::platform
