#include "desktop/volumes.h"

#include <QFile>
#include <QStorageInfo>
#include <algorithm>
#include <cerrno>

#include "core/failure.h"
#include "listing/slow_mount.h"
#include "listing/volume_filter.h"

namespace sorvel::platform {
namespace {

// Long enough for a disk that spins up from sleep to answer, short enough for the window's start.
constexpr std::chrono::milliseconds kVolumeAnswerWait{200};

}  // namespace

std::vector<Volume> MountedVolumes() {
  std::vector<std::string> roots;
  for (const MountEntry& m : ReadMountTable()) {
    if (!IsUserVolume(m.root, m.fs_type, m.read_only)) continue;
    if (std::find(roots.begin(), roots.end(), m.root) == roots.end()) roots.push_back(m.root);
  }
  // A mount whose server does not answer (a dead NFS or FUSE server) would hold up the window
  // for as long as it does not answer: such a mount is left out of the list.
  const std::vector<bool> answered = AnswerWithin(roots, kVolumeAnswerWait);
  std::vector<Volume> volumes;
  bool have_root = false;
  for (std::size_t i = 0; i < roots.size(); ++i) {
    if (!answered[i]) continue;
    const QString root = QFile::decodeName(QByteArray::fromStdString(roots[i]));
    const QStorageInfo info(root);
    if (!info.isValid() || !info.isReady()) continue;
    have_root = have_root || root == QStringLiteral("/");
    volumes.push_back({root, info.name()});
  }
  if (!have_root) volumes.push_back({QStringLiteral("/"), QString()});
  std::sort(volumes.begin(), volumes.end(), [](const Volume& a, const Volume& b) {
    if ((a.root == QStringLiteral("/")) != (b.root == QStringLiteral("/"))) {
      return a.root == QStringLiteral("/");
    }
    return a.root < b.root;
  });
  return volumes;
}

void CheckVolumeReady(const QString& root) {
  const QStorageInfo info(root);
  if (!info.isValid() || !info.isReady() || info.rootPath() != root) {
    ThrowErrno(ENODEV, msg::kVolumeNotReady + root.toStdString());
  }
}

}  // namespace sorvel::platform
