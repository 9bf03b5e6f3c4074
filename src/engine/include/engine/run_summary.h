#pragma once

#include <string>

#include "engine/copy_run.h"

namespace sorvel {

/// What a run did, for status bar panel 1: "コピー 12 件 (番号付き 3 件)、対象外 1 件、失敗 0 件",
/// after a word on how it ended when that was not its last slot. Copies count both plain and
/// numbered names; passed over counts hidden and not normal sources and those that got no name.
/// Empty for a run that never started (no destination given).
std::u16string RunSummaryText(const CopyRunResult& result);

}  // namespace sorvel
