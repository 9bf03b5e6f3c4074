/*
 * Checks how message templates are filled with + and how a filled message reaches the reporter.
 * Each + fills the next open place, and a template without places can be used as it is.
 */
#include "core/messages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "core/failure.h"
#include "core/utf.h"

namespace sorvel {
namespace {

TEST(Message, PutsEachPartInItsPlace) {
  struct Case {
    const char* name;
    std::string built;
    std::string expected;
  };
  // In place_mark_inside_a_part, the inserted "%2" and "%1" must come out unchanged: text put in
  // by one + is not searched for places by the next.
  const Case cases[] = {
      {"path", msg::kCannotLookUp + "/tmp/写真", "「/tmp/写真」を調べられません"},
      {"kind_then_path", msg::kCannotOpenNamed + std::string(msg::kSettingsFile) + "/a/Sorvel.ini",
       "設定ファイル「/a/Sorvel.ini」を開けません"},
      {"place_mark_inside_a_part", msg::kCannotReadNamed + "%2" + "/x%1", "%2「/x%1」を読み込めません"},
      {"no_place", msg::kValueHoldsLineBreak, "設定ファイルの値に改行が含まれています"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.built, c.expected);
  }
}

TEST(Message, ReportedWithTheSystemsTextAfterIt) {
  struct Recorder : ErrorReporter {
    using ErrorReporter::ShowErrMsg;
    void ShowErrMsg(std::int32_t n, const std::u16string&, const std::u16string& d,
                    const std::u16string& last) override {
      number = n;
      description = d;
      last_error = last;
    }
    std::int32_t number = 0;
    std::u16string description, last_error;
  } reporter;
  // ThrowErrno adds a colon and the system's text to the message, while the errno travels
  // separately as the number and, as "2", in last_error.
  Trap(reporter, u"src", [] { ThrowErrno(ENOENT, msg::kCannotCreateFolder + "/a/b"); });
  EXPECT_EQ(reporter.number, ENOENT);
  EXPECT_EQ(reporter.last_error, u"2");
  EXPECT_EQ(reporter.description, u"フォルダ「/a/b」を作成できません: " + FromUtf8(std::strerror(ENOENT)));
}

}  // namespace
}  // namespace sorvel
