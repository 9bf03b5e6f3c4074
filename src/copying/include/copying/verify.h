#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "copying/content_hash.h"
#include "engine/copy_run.h"

namespace sorvel::platform {

/// Direct reads want the buffer, the offsets and the lengths aligned to the device's block size;
/// no device here has blocks larger than a page.
inline constexpr std::size_t kReadBackAlignment = 4096;

/// Starts writing the pages of the copy open as `copy` out to the device, without waiting.
/// Throws std::system_error naming `to`.
void StartWriteOut(int copy, const std::string& to);

/// XXH3-128 of the copy open as `copy` (`size` bytes) as the storage holds it: its pages are
/// written out and dropped from the cache, and it is read again through a descriptor of its own,
/// with O_DIRECT where the file system takes it, through `buffer` (`capacity` bytes, aligned to
/// kReadBackAlignment). Throws std::system_error naming `to`.
ContentHash StoredHash(int copy, std::uint64_t size, char* buffer, std::size_t capacity, const std::string& to,
                       const ReadProgressFn& progress = {});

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
