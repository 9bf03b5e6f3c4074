#include "platform/qt/single_instance.h"

#include <QDir>
#include <QStandardPaths>

namespace sorvel::platform {

SingleInstance::SingleInstance() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  QDir().mkpath(folder);
  lock_ = std::make_unique<QLockFile>(folder + QStringLiteral("/Sorvel.lock"));
  // Staleness is judged by whether the owning process still lives, not by age.
  lock_->setStaleLockTime(0);
  held_ = lock_->tryLock(0);
}

}  // namespace sorvel::platform
