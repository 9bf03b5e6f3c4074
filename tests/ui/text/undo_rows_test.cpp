/*
 * Checks the steps from a logged run to its row in the undo list. ParseLoggedTime turns the log's
 * text into seconds since 1970 in UTC, LocalTimeText writes such seconds as a clock shifted by an
 * offset, and UndoRows chooses the runs, orders them and words how each ended. UndoRows takes the
 * offset from a function passed in, so the expected clocks do not depend on the time zone of the
 * machine.
 */
#include "ui/undo_rows.h"

#include <gtest/gtest.h>

#include "records/logged_time.h"

namespace sorvel::ui {
namespace {

using platform::LocalTimeText;
using platform::ParseLoggedTime;

// The fraction is dropped, not rounded: 23:59:59.999 on 29 February gives 1709251199, the second
// before March begins. Text in another form, or naming a day or hour that does not exist, gives
// nullopt.
TEST(LoggedTime, ReadsOnlyTheLogsUtcForm) {
  const struct {
    const char* name;
    const char16_t* text;
    std::optional<std::int64_t> seconds;
  } cases[] = {
      {"with_milliseconds", u"2026-12-21T01:30:05.123Z", 1'797'816'605},
      {"without_fraction", u"2026-12-21T01:30:05Z", 1'797'816'605},
      {"epoch", u"1970-01-01T00:00:00.000Z", 0},
      {"leap_day", u"2024-02-29T23:59:59.999Z", 1'709'251'199},
      {"no_zone", u"2026-12-21T01:30:05.123", std::nullopt},
      {"other_zone", u"2026-12-21T01:30:05+09:00", std::nullopt},
      {"space_for_t", u"2026-12-21 01:30:05Z", std::nullopt},
      {"empty_fraction", u"2026-12-21T01:30:05.Z", std::nullopt},
      {"after_zone", u"2026-12-21T01:30:05ZZ", std::nullopt},
      {"no_such_day", u"2026-02-29T01:30:05Z", std::nullopt},
      {"month_13", u"2026-13-01T01:30:05Z", std::nullopt},
      {"hour_24", u"2026-12-21T24:00:00Z", std::nullopt},
      {"letters", u"2026-1a-21T01:30:05Z", std::nullopt},
      {"cut", u"2026-12-21T01", std::nullopt},
      {"empty", u"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseLoggedTime(c.text), c.seconds);
  }
}

TEST(LoggedTime, LocalClockOfAZone) {
  // Dereferenced without a check, so the text must be in a form that the test above shows to
  // parse.
  const std::int64_t moment = *ParseLoggedTime(u"2026-12-21T01:30:05.123Z");
  const struct {
    const char* name;
    // The offset is in seconds east of UTC, negative to the west: 01:30:05 with -5 * 3600 becomes
    // 20:30:05 of the day before.
    std::int64_t utc, offset;
    const char16_t* text;
  } cases[] = {
      {"tokyo", moment, 9 * 3600, u"2026/12/21 10:30:05"},
      {"utc", moment, 0, u"2026/12/21 01:30:05"},
      {"west_goes_back_a_day", moment, -5 * 3600, u"2026/12/20 20:30:05"},
      {"into_the_new_year", *ParseLoggedTime(u"2026-12-31T20:00:00Z"), 9 * 3600, u"2027/01/01 05:00:00"},
      {"before_the_epoch", 0, -3600, u"1969/12/31 23:00:00"},
      {"half_hour_zone", 0, 5 * 3600 + 1800, u"1970/01/01 05:30:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LocalTimeText(c.utc, c.offset), c.text);
  }
}

// The folders are the same for every run, and cut and in_use keep their defaults for a test to
// set. A nullopt end stands for a log without an end line.
platform::LoggedRun LoggedRunAt(const char16_t* time, std::vector<FileOutcome> outcomes, std::optional<RunEnd> end,
                                int undos = 0) {
  platform::LoggedRun run;
  run.time = time;
  run.source = u"/home/u/写真/2026";
  run.destination = u"/media/u/SD/DCIM/100";
  // A list counts the copies from the log's end line, or from its lines when it has none.
  for (FileOutcome outcome : outcomes) run.copies += IsCommitted(outcome);
  run.end = end;
  run.undos = undos;
  return run;
}

TEST(UndoRows, OnlyRunsWithCopiesLeftNewestFirst) {
  using enum FileOutcome;
  // Left out are run 1 (nothing committed), run 2 (already undone), run 3 (no files) and run 7 (in
  // use). Run 0 counts two copies, as its hidden and already present files do not count.
  std::vector<platform::LoggedRun> runs = {
      LoggedRunAt(u"2026-12-20T23:00:00.000Z", {kCopied, kNumbered, kHidden, kAlreadyThere}, RunEnd::kCompleted),
      LoggedRunAt(u"2026-12-21T00:00:00.000Z", {kHidden, kNoFreeNumber, kAlreadyThere}, RunEnd::kCompleted),
      LoggedRunAt(u"2026-12-21T00:30:00.000Z", {kCopied}, RunEnd::kCompleted, /*undos=*/1),
      LoggedRunAt(u"2026-12-21T01:00:00.000Z", {}, RunEnd::kCancelled),
      LoggedRunAt(u"2026-12-21T01:30:05.123Z", {kCopied, kFailed}, RunEnd::kFailed),
      LoggedRunAt(u"garbled", {kNumbered}, std::nullopt),
      LoggedRunAt(u"2026-12-21T02:00:00.000Z", {kCopied}, std::nullopt),
      LoggedRunAt(u"2026-12-21T02:30:00.000Z", {kCopied}, std::nullopt),
  };
  runs[6].cut = true;     // its log was cut by a full disk
  runs[7].in_use = true;  // still going on
  const std::vector<UndoRow> rows = UndoRows(runs, [](std::int64_t) { return 9 * 3600; });
  // The first field is the run's index in the input, which is how a row leads back to its run.
  // Rows go from the last index to the first, so the unreadable time keeps its place and is shown
  // as logged. For run 0, 23:00 plus nine hours is 08:00 the next day.
  const std::vector<UndoRow> expected = {
      {6, u"2026/12/21 11:00:00", u"/home/u/写真/2026", u"/media/u/SD/DCIM/100", 1, u"途中で終了 (記録が不完全)"},
      {5, u"garbled", u"/home/u/写真/2026", u"/media/u/SD/DCIM/100", 1, u"途中で終了"},
      {4, u"2026/12/21 10:30:05", u"/home/u/写真/2026", u"/media/u/SD/DCIM/100", 1, u"エラー"},
      {0, u"2026/12/21 08:00:00", u"/home/u/写真/2026", u"/media/u/SD/DCIM/100", 2, u"完了"},
  };
  EXPECT_EQ(rows, expected);
}

TEST(UndoRows, TheOffsetIsThatOfTheRunsOwnMoment) {
  // Summer time: each run's clock is read with the offset its own moment had.
  const std::vector<platform::LoggedRun> runs = {
      LoggedRunAt(u"2026-01-15T12:00:00Z", {FileOutcome::kCopied}, RunEnd::kStopped),
      LoggedRunAt(u"2026-07-15T12:00:00Z", {FileOutcome::kCopied}, RunEnd::kCompleted),
  };
  // Stands in for the change to summer time: moments from here on get two hours, earlier ones get
  // one.
  const std::int64_t july = *ParseLoggedTime(u"2026-07-01T00:00:00Z");
  const std::vector<UndoRow> rows =
      UndoRows(runs, [july](std::int64_t at) { return at >= july ? 2 * 3600 : 3600; });
  ASSERT_EQ(rows.size(), 2u);
  // 12:00 plus two hours in July, plus one in January; a single offset for both would put one row
  // an hour out.
  EXPECT_EQ(rows[0].time, u"2026/07/15 14:00:00");
  EXPECT_EQ(rows[1].time, u"2026/01/15 13:00:00");
  EXPECT_EQ(rows[1].state, u"中止");
}

}  // namespace
}  // namespace sorvel::ui
