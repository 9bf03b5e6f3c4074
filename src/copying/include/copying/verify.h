#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/copy_run.h"

namespace sorvel::platform {

/// Reads copies back from the storage and compares them with their sources by XXH3-128.
class CopyVerifier {
 public:
  CopyVerifier();
  ~CopyVerifier();
  CopyVerifier(const CopyVerifier&) = delete;
  CopyVerifier& operator=(const CopyVerifier&) = delete;

  /// True when the copy, as the storage holds it, has the bytes of the source. `copy` may be
  /// any descriptor of the copy, a write-only one or one of an unnamed file included: the copy's
  /// pages are written out to the device and dropped from the cache, and it is read again through
  /// a descriptor of its own, with O_DIRECT where the file system takes it. `source` is read from
  /// its start.
  /// `progress(done, total)` counts the bytes of both reads, total twice the source's size.
  /// Throws std::system_error naming `from` or `to` when either cannot be read.
  bool Matches(int source, int copy, const CopyProgressFn& progress, const std::string& from,
               const std::string& to);
  /// The same for a copy under a name.
  bool Matches(const std::string& from, const std::string& to, const CopyProgressFn& progress);

 private:
  struct Buffer;
  std::unique_ptr<Buffer> buffer_;
};

}  // namespace sorvel::platform
