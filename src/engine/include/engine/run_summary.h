#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/copy_run.h"

namespace sorvel {

/// What a run did, for status bar panel 1: "コピー 12 件 (番号付き 3 件)、対象外 1 件、失敗 0 件",
/// after a word on how it ended when that was not its last slot. Copies count both plain and
/// numbered names; passed over counts hidden and not normal sources and those that got no name.
/// Empty for a run that never started (no destination given).
std::u16string RunSummaryText(const CopyRunResult& result);

}  // namespace sorvel

namespace sorvel {

/// Where a run stands, for status bar panel 1: "12 / 300 件  1.2 / 8.4 GB  95 MB/秒  残り 1 分 16 秒".
/// Bytes are counted in units of 1,024, both figures in the unit of the larger, at one decimal
/// (whole bytes below a kilobyte); the total, the speed and the time left are left out while
/// unknown. A speed shows one decimal below 10 of its unit.
struct RunStanding {
  std::size_t files_done = 0;
  std::size_t files_all = 0;
  std::uint64_t bytes_done = 0;
  std::optional<std::uint64_t> bytes_all;
  std::optional<double> bytes_per_second;
};
std::u16string RunStandingText(const RunStanding& standing);

/// Panel 1 after Stop, until the file in hand is done.
std::u16string RunStoppingText();

}  // namespace sorvel
