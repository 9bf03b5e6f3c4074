/*
 * Redirects the run logs by setting XDG_STATE_HOME for this process.
 */
#include "run_logs_fixture.h"

namespace sorvel::test {

void PointRunLogsAt(const QString& folder) { qputenv("XDG_STATE_HOME", folder.toUtf8()); }

}  // namespace sorvel::test
