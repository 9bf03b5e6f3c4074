#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "records/run_log.h"

namespace sorvel::ui {

/// One run that the undo offers, as its list shows it.
struct UndoRow {
  std::size_t run = 0;         ///< its index in the runs given
  std::u16string time;         ///< its start in local time, "2026/12/21 10:30:05"; as logged when unreadable
  std::u16string source;
  std::u16string destination;
  std::size_t copies = 0;      ///< the copies it committed
  std::u16string state;        ///< how it ended: "完了", "中止", "エラー", "取り消し", "途中で終了" (with "(記録が不完全)" when its log was cut)

  bool operator==(const UndoRow&) const = default;
};

/// The offset of local time from UTC in seconds at a moment in seconds since the epoch.
using UtcOffsetFn = std::function<std::int64_t(std::int64_t)>;

/// The offset of this system's local time zone, summer time included.
std::int64_t LocalUtcOffset(std::int64_t utc_seconds);

/// The rows of the runs that can be undone, newest first: a run that committed no copy, or that
/// was undone already, has nothing left to undo and is not offered; nor is one that still goes on.
std::vector<UndoRow> UndoRows(const std::vector<platform::LoggedRun>& runs,
                              const UtcOffsetFn& utc_offset = LocalUtcOffset);

}  // namespace sorvel::ui
