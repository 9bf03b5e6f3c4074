/*
 * Checks the Japanese status texts of a copy run. RunSummaryText turns the outcomes of a finished
 * run into counts, led by a sentence when the run did not end normally; RunStandingText describes
 * a run in progress by files, bytes, speed and time left. Parts whose value is not known are left
 * out of the text.
 */
#include "engine/run_summary.h"

#include <gtest/gtest.h>

#include <vector>

namespace sorvel {
namespace {

CopyRunResult ResultOf(RunEnd end, const std::vector<FileOutcome>& outcomes) {
  CopyRunResult result;
  result.end = end;
  // emplace_back returns the new element, so its outcome is set in place while its other fields
  // keep their defaults.
  for (const FileOutcome outcome : outcomes) result.files.emplace_back().outcome = outcome;
  return result;
}

TEST(RunSummaryTest, SaysWhatTheRunDidAndHowItEnded) {
  using enum FileOutcome;
  // A numbered copy counts twice, as a copy and within the brackets: two kCopied and one kNumbered
  // give 3 and 1. The count of files already there appears only when it is not zero, and a run
  // that never started gives an empty text.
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
      {"already_there", ResultOf(RunEnd::kCompleted, {kCopied, kAlreadyThere, kAlreadyThere}),
       u"コピー 1 件 (番号付き 0 件)、既にある 2 件、対象外 0 件、失敗 0 件"},
      {"never_started", ResultOf(RunEnd::kNoDestination, {}), u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunSummaryText(c.result), c.expected);
  }
}

}  // namespace
}  // namespace sorvel

namespace sorvel {
namespace {

TEST(RunStandingTest, SaysWhereTheRunStands) {
  constexpr std::uint64_t kKb = 1024;
  constexpr std::uint64_t kMb = kKb * 1024;
  constexpr std::uint64_t kGb = kMb * 1024;
  // Done and total share the unit of the total, so 512 KB of 3 GB reads 0.0. Speeds from ten up
  // lose their decimal, and 9.97 counts as ten. Time left needs a total and a speed above zero,
  // and seconds round up: 7730941133 bytes at 95 MB per second take 77.6 s, shown as 1 minute 18.
  // From an hour on the seconds are dropped: 10240 s reads 2 hours 50 minutes.
  const struct {
    const char* name;
    RunStanding standing;
    std::u16string expected;
  } cases[] = {
      {"gigabytes_and_minutes", {12, 300, 1288490189, 9019431322, 95.0 * kMb},
       u"12 / 300 件  1.2 / 8.4 GB  95 MB/秒  残り 1 分 18 秒"},
      {"at_start_nothing_known", {0, 300, 0, std::nullopt, std::nullopt}, u"0 / 300 件  0 B"},
      {"total_not_yet_known", {3, 300, 5 * kMb / 2, std::nullopt, 2.0 * kMb}, u"3 / 300 件  2.5 MB  2.0 MB/秒"},
      {"bytes_below_a_kilobyte", {1, 2, 10, 700, std::nullopt}, u"1 / 2 件  10 / 700 B"},
      {"done_in_the_unit_of_the_total", {1, 2, 512 * kKb, 3 * kGb, std::nullopt}, u"1 / 2 件  0.0 / 3.0 GB"},
      {"kilobytes", {1, 4, 1536, 4 * kKb, 512.0}, u"1 / 4 件  1.5 / 4.0 KB  512 B/秒  残り 5 秒"},
      {"seconds_round_up", {1, 2, 0, 10 * kMb + 1, 1.0 * kMb}, u"1 / 2 件  0.0 / 10.0 MB  1.0 MB/秒  残り 11 秒"},
      {"hours_and_minutes", {0, 1, 0, 100 * kGb, 10.0 * kMb}, u"0 / 1 件  0.0 / 100.0 GB  10 MB/秒  残り 2 時間 50 分"},
      {"all_done", {2, 2, 3 * kMb, 3 * kMb, 50.0 * kMb}, u"2 / 2 件  3.0 / 3.0 MB  50 MB/秒  残り 0 秒"},
      {"no_speed_yet", {0, 5, 0, 2 * kGb, 0.0}, u"0 / 5 件  0.0 / 2.0 GB"},
      {"speed_rounds_up_to_ten", {0, 1, 0, std::nullopt, 9.97 * kMb}, u"0 / 1 件  0 B  10 MB/秒"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunStandingText(c.standing), c.expected);
  }
  EXPECT_EQ(RunStoppingText(), u"中止しています…");
}

}  // namespace
}  // namespace sorvel
