#include "browser_fixture.h"

#include <windows.h>

#include <QDir>

namespace sorvel::test {

// Windows keeps no mode bits: a folder is closed by its access list, which these tests leave be.
void RunWithoutDacOverride(int, char**) {}

void HideFolder(const QString& path) {
  const std::wstring wide = QDir::toNativeSeparators(path).toStdWString();
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      !SetFileAttributesW(wide.c_str(), attributes | FILE_ATTRIBUTE_HIDDEN)) {
    qFatal("cannot hide %s", qPrintable(path));
  }
}

bool PermissionBitsCount(const QString&) { return false; }

}  // namespace sorvel::test
