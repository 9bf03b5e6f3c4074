/*
 * Checks that a POSIX file name, which may be bytes in whatever encoding, survives the way into
 * UTF-16 and back. Bytes that are not valid UTF-8 are held as lone surrogates, and DisplayText
 * makes a readable form that is for showing only. Each case runs through both directions and the
 * display.
 */
#include "system/system_path.h"

#include <gtest/gtest.h>

#include <string>

namespace sorvel::platform {
namespace {

struct NameCase {
  const char* name;
  std::string bytes;
  std::u16string text;   ///< as the program holds it
  std::u16string shown;  ///< as the window shows it
};

TEST(SystemPathTest, NamesThatAreNotUtf8KeepTheirBytes) {
  const NameCase cases[] = {
      {"ASCII", "IMG01.jpg", u"IMG01.jpg", u"IMG01.jpg"},
      {"UTF-8 Japanese", "写真.jpg", u"写真.jpg", u"写真.jpg"},
      {"four-byte UTF-8", "\xF0\x9F\x98\x80.txt", u"\U0001F600.txt", u"\U0001F600.txt"},
      {"Latin-1", "caf\xE9.txt", u"caf\xDCE9.txt", u"caf\u00E9.txt"},
      {"Shift-JIS", "\x83\x65\x83\x58\x83\x67.txt", u"\xDC83\x65\xDC83\x58\xDC83\x67.txt", u"テスト.txt"},
      {"Shift-JIS holding a two-byte UTF-8 sequence", "\x8E\xCA\x90\x5E.jpg", u"\xDC8E\u0290\x5E.jpg", u"写真.jpg"},
      {"Shift-JIS half-width katakana", "\xC3\xBD\xC4.txt", u"\u00FD\xDCC4.txt", u"ﾃｽﾄ.txt"},
      {"UTF-8 Latin folder above a Shift-JIS one", "/caf\xC3\xA9/\x8E\xCA\x90\x5E", u"/caf\u00E9/\xDC8E\u0290\x5E", u"/caf\u00E9/写真"},
      {"UTF-8 Latin before a Latin-1 byte", "\xC3\xA9\xFF", u"\u00E9\xDCFF", u"\u00E9\u00FF"},
      {"Shift-JIS after UTF-8", "写\x90\x5E.txt", u"写\xDC90\x5E.txt", u"写真.txt"},
      {"neither UTF-8 nor code page 932", "\x80\xFDx", u"\xDC80\xDCFDx", u"\uFFFD\u00FDx"},
      {"cut in mid-character", "a\xE3\x81", u"a\xDCE3\xDC81", u"a\u7E3A"},
      {"overlong slash", "\xC0\xAF", u"\xDCC0\xDCAF", u"\uFF80\uFF6F"},
      {"encoded surrogate", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80", u"\u00ED\u00A0\uFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80", u"\u00F4\uFFFD\uFFFD\uFFFD"},
  };
  // An invalid byte b is held as U+DC00 + b, so E9 becomes U+DCE9. In 8E CA 90 5E the middle two
  // bytes happen to be valid UTF-8 and become U+0290, yet all four are shown as two Shift-JIS
  // characters, so the display has to work from the bytes again.
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TextOfSystemBytes(c.bytes), c.text);
    EXPECT_EQ(SystemBytes(c.text), c.bytes);
    EXPECT_EQ(SystemPath(c.text), c.bytes);
    EXPECT_EQ(DisplayText(c.text), c.shown);
  }
}

TEST(SystemPathTest, TextNoByteGivesIsWrittenAsReplacement) {
  // The literals are split because "b" is a hex digit and would be read as part of the escape.
  EXPECT_EQ(SystemBytes(u"a\xD800" u"b"), "a\xEF\xBF\xBD" "b") << "a lone high surrogate";
  // Were it written as the byte 41, this text and a plain "A" would name the same file.
  EXPECT_EQ(SystemBytes(u"\xDC41"), "\xEF\xBF\xBD") << "an escape of an ASCII byte, which never needs one";
  // System calls end a path at the first null, so such a text gives no path at all.
  EXPECT_EQ(SystemPath(std::u16string(u"a\0b", 3)), std::nullopt);
}

}  // namespace
}  // namespace sorvel::platform
