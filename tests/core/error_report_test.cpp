/*
 * Covers the text of the error box and the way Trap turns whatever a body throws into one report.
 * A recording reporter stands in for the display, so each test can compare the number, source,
 * description and last error passed on. Trap returns true for a body that finishes and false after
 * reporting a failure.
 */
#include "core/error_report.h"

#include <gtest/gtest.h>

#include <system_error>

#include "core/failure.h"

namespace sorvel {
namespace {

TEST(ErrMsgText, EightLinesEachEndedByCrLf) {
  EXPECT_EQ(ErrMsgText(0, u"", u"", u""),
            u"Error\r\n\r\nNumber : 0\r\nSource : \r\nDescription : \r\n\r\nLastDllError : \r\n\r\n");
  // The description and the last error stand on lines of their own below their labels, so empty
  // ones leave blank lines and the count stays at eight.
  EXPECT_EQ(ErrMsgText(-2147024891, u"frm_Main.cmd_Start", u"アクセスが拒否されました", u"13"),
            u"Error\r\n\r\nNumber : -2147024891\r\nSource : frm_Main.cmd_Start\r\n"
            u"Description : \r\nアクセスが拒否されました\r\nLastDllError : \r\n13\r\n");
}

class RecordingReporter : public ErrorReporter {
 public:
  using ErrorReporter::ShowErrMsg;
  void ShowErrMsg(std::int32_t number, const std::u16string& source,
                  const std::u16string& description, const std::u16string& last_error) override {
    reports.push_back({number, source, description, last_error});
  }
  std::vector<FailureInfo> reports;
};

TEST(Trap, PassesAFinishedBodyThrough) {
  RecordingReporter reporter;
  int ran = 0;
  EXPECT_TRUE(Trap(reporter, u"src", [&] { ++ran; }));
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(reporter.reports.empty());
}

// A system error keeps its errno as the number and again as decimal text in last_error, 28 for
// ENOSPC. A SorvelError keeps its own number and text, out_of_range has a fixed number, and a
// thrown value that is no exception object, such as 42, falls to kErrInternal.
TEST(Trap, ReportsEachKindOfFailureWithItsNumber) {
  RecordingReporter reporter;
  EXPECT_FALSE(Trap(reporter, u"a", [] { ThrowErrno(ENOSPC, "write"); }));
  EXPECT_FALSE(Trap(reporter, u"b", [] { throw SorvelError(76, u"パスが見つかりません"); }));
  EXPECT_FALSE(Trap(reporter, u"c", [] { throw std::out_of_range("slot"); }));
  EXPECT_FALSE(Trap(reporter, u"d", [] { throw 42; }));
  ASSERT_EQ(reporter.reports.size(), 4u);
  EXPECT_EQ(reporter.reports[0].number, ENOSPC);
  EXPECT_EQ(reporter.reports[0].source, u"a");
  EXPECT_EQ(reporter.reports[0].last_error, u"28");
  EXPECT_NE(reporter.reports[0].description.find(u"write"), std::u16string::npos);
  EXPECT_EQ(reporter.reports[1].number, 76);
  EXPECT_EQ(reporter.reports[1].description, u"パスが見つかりません");
  EXPECT_EQ(reporter.reports[2].number, kErrOutOfRange);
  EXPECT_EQ(reporter.reports[3].number, kErrInternal);
}

}  // namespace
}  // namespace sorvel
