#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace sorvel::platform {

/// A per-user lock held while the program runs. A lock left by a crashed instance is stale
/// and taken over.
class SingleInstance {
 public:
  SingleInstance();
  /// True when another instance holds the lock.
  bool AnotherInstanceRuns() const { return another_; }
  /// True when the lock could not be taken for another reason (its folder cannot be written or
  /// is full); the program then runs without it.
  bool Failed() const { return !failure_.isEmpty(); }
  /// Why the lock could not be taken: the lock file and the system's reason.
  const QString& failure() const { return failure_; }

 private:
  std::unique_ptr<QLockFile> lock_;
  bool another_ = false;
  QString failure_;
};

}  // namespace sorvel::platform
