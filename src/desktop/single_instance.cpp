#include "desktop/single_instance.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLockFile>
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

// A folder of the user's own that nobody else may enter, list or write; `st` is what lstat or
// stat said of it.
bool OnlyTheUsersOwn(const struct stat& st) {
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

}  // namespace

InstanceFolder PrivateInstanceFolder() {
  // The runtime folder is the user's own by its definition; one that is not is passed over.
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  struct stat st {};
  if (!runtime.isEmpty() && runtime.startsWith('/') && ::stat(runtime.constData(), &st) == 0 && OnlyTheUsersOwn(st)) {
    return {QFile::decodeName(runtime), {}};
  }
  // In a shared temporary folder another user may have made the name first: only a folder
  // made here, or one found to be the user's own and closed, is used. The sticky bit of the
  // temporary folder keeps others from replacing it afterwards.
  const QString folder = QDir::tempPath() + QStringLiteral("/sorvel-%1").arg(::geteuid());
  const QByteArray bytes = QFile::encodeName(folder);
  if (::mkdir(bytes.constData(), 0700) != 0 && errno != EEXIST) {
    return {folder, folder + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno))};
  }
  if (::lstat(bytes.constData(), &st) != 0) {
    return {folder, folder + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno))};
  }
  if (!OnlyTheUsersOwn(st)) {
    return {folder, folder + QStringLiteral(": このユーザーだけが入れるフォルダではありません")};
  }
  return {folder, {}};
}

QString SingleInstanceLockName() { return QStringLiteral("ロックファイル"); }

struct SingleInstance::Lock {
  explicit Lock(const QString& path) : file(path) {}
  QLockFile file;
};

SingleInstance::~SingleInstance() = default;

SingleInstance::SingleInstance() {
  const InstanceFolder place = PrivateInstanceFolder();
  if (!place.failure.isEmpty()) {
    failure_ = place.failure;
    return;
  }
  const QString& folder = place.path;
  const QString path = folder + QStringLiteral("/Sorvel.lock");
  lock_ = std::make_unique<Lock>(path);
  // Staleness is judged by whether the owning process still lives, not by age.
  lock_->file.setStaleLockTime(0);
  if (lock_->file.tryLock(0)) return;
  if (lock_->file.error() == QLockFile::LockFailedError) {
    another_ = true;
    return;
  }
  failure_ = path + QStringLiteral(": ") + ReasonWhyNoFileCanBeMadeIn(folder);
}

}  // namespace sorvel::platform
