/*
 * Turns the logged runs into rows of the undo list, the last run first, leaving out those not on
 * offer. The caller can pass its own utc_offset for the shown times.
 */
#include "ui/undo_rows.h"

#include <QDateTime>
#include <optional>

#include "records/logged_time.h"

namespace sorvel::ui {

std::int64_t LocalUtcOffset(std::int64_t utc_seconds) {
  return QDateTime::fromSecsSinceEpoch(utc_seconds).offsetFromUtc();
}

std::vector<UndoRow> UndoRows(const std::vector<platform::LoggedRun>& runs, const UtcOffsetFn& utc_offset) {
  std::vector<UndoRow> rows;
  // The test comes before the decrement, so the unsigned index stops after 0 and an empty list
  // gives no turn.
  for (std::size_t i = runs.size(); i-- > 0;) {
    const platform::LoggedRun& run = runs[i];
    const std::size_t copies = run.copies;
    // A run that still goes on, or is being undone elsewhere, is not offered either.
    if (copies == 0 || run.undos > 0 || run.in_use) continue;
    const std::optional<std::int64_t> start = platform::ParseLoggedTime(run.time);
    rows.push_back({.run = i,
                    .time = start ? platform::LocalTimeText(*start, utc_offset(*start)) : run.time,
                    .source = run.source,
                    .destination = run.destination,
                    .copies = copies,
                    .state = platform::RunStateText(run)});
  }
  return rows;
}

}  // namespace sorvel::ui
