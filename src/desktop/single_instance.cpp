#include "desktop/single_instance.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>

namespace sorvel::platform {
namespace {

// QLockFile gives a kind of failure, not the system's reason: a file made the same way finds it.
QString ReasonWhyNoFileCanBeMadeIn(const QString& folder) {
  const QByteArray probe = QFile::encodeName(folder + QStringLiteral("/.Sorvel.lock.%1.probe").arg(::getpid()));
  const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  int err = fd < 0 ? errno : 0;
  if (fd >= 0) {
    if (::write(fd, "0123456789\n", 11) != 11) err = errno;
    ::close(fd);
    ::unlink(probe.constData());
  }
  return QString::fromLocal8Bit(std::strerror(err != 0 ? err : EIO));
}

}  // namespace

SingleInstance::SingleInstance() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  QDir().mkpath(folder);
  const QString path = folder + QStringLiteral("/Sorvel.lock");
  lock_ = std::make_unique<QLockFile>(path);
  // Staleness is judged by whether the owning process still lives, not by age.
  lock_->setStaleLockTime(0);
  if (lock_->tryLock(0)) return;
  if (lock_->error() == QLockFile::LockFailedError) {
    another_ = true;
    return;
  }
  failure_ = path + QStringLiteral(": ") + ReasonWhyNoFileCanBeMadeIn(folder);
}

}  // namespace sorvel::platform
