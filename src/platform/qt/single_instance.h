#pragma once

#include <QLockFile>
#include <memory>

namespace sorvel::platform {

/// A per-user lock held while the program runs. A lock left by a crashed instance is stale
/// and taken over.
class SingleInstance {
 public:
  SingleInstance();
  /// True when another instance holds the lock.
  bool AnotherInstanceRuns() const { return !held_; }

 private:
  std::unique_ptr<QLockFile> lock_;
  bool held_ = false;
};

}  // namespace sorvel::platform
