/*
 * Redirects the run logs by setting LOCALAPPDATA to the folder's native path, ending the test on
 * failure.
 */
#include "run_logs_fixture.h"

#include <windows.h>

#include <QDir>

namespace sorvel::test {

void PointRunLogsAt(const QString& folder) {
  const std::wstring wide = QDir::toNativeSeparators(folder).toStdWString();
  if (!SetEnvironmentVariableW(L"LOCALAPPDATA", wide.c_str())) qFatal("cannot set %%LOCALAPPDATA%%");
}

}  // namespace sorvel::test
