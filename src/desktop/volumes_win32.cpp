#include "desktop/volumes.h"

#include <QString>

#include "core/messages.h"
#include "listing/slow_mount.h"
#include "system/win32.h"

namespace sorvel::platform {
namespace {

std::wstring WideRoot(const QString& root) { return root.toStdWString(); }

// The volume's name where asking costs nothing: a fixed disk or a RAM disk answers at once, while
// a floppy, a disc drive or a network drive may first spin up or wait for its server.
QString LabelOf(const QString& root, const std::string& drive_type) {
  if (drive_type != "fixed" && drive_type != "ramdisk") return {};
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
  std::vector<Volume> volumes;
  for (const MountEntry& drive : ReadMountTable()) {
    const QString root = QString::fromStdString(drive.root);
    volumes.push_back({root, LabelOf(root, drive.fs_type)});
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
