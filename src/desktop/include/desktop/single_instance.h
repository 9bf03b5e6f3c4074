#pragma once

#include <QString>
#include <memory>

namespace sorvel::platform {

/// Where the single-instance lock and the mailbox lie: a folder only this user can enter, so
/// that no other user can end a start by holding its lock or receive the paths it hands on.
struct InstanceFolder {
  QString path;
  /// Why no such folder can be used (its path and the reason); empty when `path` can be.
  QString failure;
};

/// On POSIX the runtime folder ($XDG_RUNTIME_DIR) when it is the user's own and closed to others,
/// else sorvel-<uid> in the temporary folder, made with mode 0700, or taken when it is a folder
/// (no link) of the user's own that others cannot enter. On Windows the named pipes' folder with
/// a name of the user's and the session's own ("\\.\pipe\Sorvel-<SID>-<session>"), since the
/// mailbox is a named pipe there.
InstanceFolder PrivateInstanceFolder();

/// What the lock is called in a message: the lock file on POSIX, the named mutex on Windows.
QString SingleInstanceLockName();

/// A per-user lock held while the program runs: a lock file in PrivateInstanceFolder on POSIX,
/// where a lock left by a crashed instance is stale and taken over; a named mutex of the user's
/// session on Windows, which ends with the process that holds it.
class SingleInstance {
 public:
  SingleInstance();
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;
  /// True when another instance holds the lock.
  bool AnotherInstanceRuns() const { return another_; }
  /// True when the lock could not be taken for another reason (its folder cannot be written, is
  /// full, or others could reach it); the program then runs without it.
  bool Failed() const { return !failure_.isEmpty(); }
  /// Why the lock could not be taken: the lock file (or its folder) and the reason.
  const QString& failure() const { return failure_; }

 private:
  struct Lock;
  std::unique_ptr<Lock> lock_;
  bool another_ = false;
  QString failure_;
};

}  // namespace sorvel::platform
