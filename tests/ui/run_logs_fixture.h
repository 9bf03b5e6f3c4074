#pragma once

#include <QString>

namespace sorvel::test {

/// Sends the run logs of this process below `folder`, the system's way: the folder that stands
/// for the user's state ($XDG_STATE_HOME) or local application data (%LOCALAPPDATA%).
void PointRunLogsAt(const QString& folder);

}  // namespace sorvel::test
