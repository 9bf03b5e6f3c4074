#include "desktop/volumes.h"

#include <QString>

#include "core/messages.h"
#include "system/win32.h"

namespace sorvel::platform {
namespace {

QString RootOf(int letter) { return QStringLiteral("%1:\\").arg(QChar(u'A' + letter)); }

std::wstring WideRoot(const QString& root) { return root.toStdWString(); }

// The volume's name where asking costs nothing: a fixed disk or a RAM disk answers at once, while
// a floppy, a disc drive or a network drive may first spin up or wait for its server.
QString LabelOf(const QString& root, UINT type) {
  if (type != DRIVE_FIXED && type != DRIVE_RAMDISK) return {};
  wchar_t name[MAX_PATH + 1] = {};
  if (!::GetVolumeInformationW(WideRoot(root).c_str(), name, MAX_PATH + 1, nullptr, nullptr, nullptr,
                               nullptr, 0)) {
    return {};
  }
  return QString::fromWCharArray(name);
}

}  // namespace

std::vector<Volume> MountedVolumes() {
  // Every letter the system gives out shows, whether or not a disc is in or the folder of a
  // substituted letter still exists: choosing it tells when it is not ready.
  const DWORD letters = ::GetLogicalDrives();
  std::vector<Volume> volumes;
  for (int letter = 0; letter < 26; ++letter) {
    if ((letters & (DWORD{1} << letter)) == 0) continue;
    const QString root = RootOf(letter);
    volumes.push_back({root, LabelOf(root, ::GetDriveTypeW(WideRoot(root).c_str()))});
  }
  return volumes;
}

void CheckVolumeReady(const QString& root) {
  // An empty disc drive or card reader answers ERROR_NOT_READY, an unknown letter ERROR_PATH_NOT_FOUND.
  DWORD serial = 0;
  if (!::GetVolumeInformationW(WideRoot(root).c_str(), nullptr, 0, &serial, nullptr, nullptr, nullptr, 0)) {
    FailOnLastError(msg::kVolumeNotReady, root.toStdString());
  }
}

}  // namespace sorvel::platform
