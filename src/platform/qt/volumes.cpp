/*
 * Lists the mounted volumes fit for the user, "/" first, and checks that a given mount root is
 * ready. Both work on mount root paths: the list holds each root once, and the check compares with
 * it.
 */
#include "platform/qt/volumes.h"

#include <QStorageInfo>
#include <algorithm>
#include <cerrno>

#include "core/failure.h"
#include "platform/volume_filter.h"

namespace sorvel::platform {

std::vector<Volume> MountedVolumes() {
  std::vector<Volume> volumes;
  bool have_root = false;
  for (const QStorageInfo& info : QStorageInfo::mountedVolumes()) {
    if (!info.isValid() || !info.isReady()) continue;
    const QString root = info.rootPath();
    if (!IsUserVolume(root.toStdString(), info.fileSystemType().toStdString(),
                      info.isReadOnly())) {
      continue;
    }
    if (std::any_of(volumes.begin(), volumes.end(), [&](const Volume& v) { return v.root == root; })) {
      continue;
    }
    have_root = have_root || root == QStringLiteral("/");
    volumes.push_back({root, info.name()});
  }
  if (!have_root) volumes.push_back({QStringLiteral("/"), QString()});
  std::sort(volumes.begin(), volumes.end(), [](const Volume& a, const Volume& b) {
    // Decided here only when exactly one side is "/"; two equal roots must compare false for
    // std::sort.
    if ((a.root == QStringLiteral("/")) != (b.root == QStringLiteral("/"))) {
      return a.root == QStringLiteral("/");
    }
    return a.root < b.root;
  });
  return volumes;
}

void CheckVolumeReady(const QString& root) {
  const QStorageInfo info(root);
  // QStorageInfo describes the volume that contains the path, so an unmounted /media/usb whose
  // folder remains reports a root such as "/".
  if (!info.isValid() || !info.isReady() || info.rootPath() != root) {
    ThrowErrno(ENODEV, msg::kVolumeNotReady + root.toStdString());
  }
}

}  // namespace sorvel::platform
