#include "engine/run_summary.h"

#include <gtest/gtest.h>

#include <vector>

namespace sorvel {
namespace {

CopyRunResult ResultOf(RunEnd end, const std::vector<FileOutcome>& outcomes) {
  CopyRunResult result;
  result.end = end;
  for (const FileOutcome outcome : outcomes) result.files.emplace_back().outcome = outcome;
  return result;
}

TEST(RunSummaryTest, SaysWhatTheRunDidAndHowItEnded) {
  using enum FileOutcome;
  const struct {
    const char* name;
    CopyRunResult result;
    std::u16string expected;
  } cases[] = {
      {"completed",
       ResultOf(RunEnd::kCompleted, {kCopied, kNumbered, kCopied, kHidden, kNotNormal, kNoFreeNumber, kNameTooLong}),
       u"コピー 3 件 (番号付き 1 件)、対象外 4 件、失敗 0 件"},
      {"nothing_selected", ResultOf(RunEnd::kCompleted, {}), u"コピー 0 件 (番号付き 0 件)、対象外 0 件、失敗 0 件"},
      {"stopped", ResultOf(RunEnd::kStopped, {kCopied}), u"中止しました。コピー 1 件 (番号付き 0 件)、対象外 0 件、失敗 0 件"},
      {"failed", ResultOf(RunEnd::kFailed, {kCopied, kFailed}),
       u"エラーで中断しました。コピー 1 件 (番号付き 0 件)、対象外 0 件、失敗 1 件"},
      {"cancelled", ResultOf(RunEnd::kCancelled, {}), u"取り消しました。コピー 0 件 (番号付き 0 件)、対象外 0 件、失敗 0 件"},
      {"creation_failed", ResultOf(RunEnd::kCreationFailed, {}),
       u"フォルダを作成できませんでした。コピー 0 件 (番号付き 0 件)、対象外 0 件、失敗 0 件"},
      {"never_started", ResultOf(RunEnd::kNoDestination, {}), u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunSummaryText(c.result), c.expected);
  }
}

}  // namespace
}  // namespace sorvel
