#pragma once

// Windows only: included by the Windows sources alone.
#include "system/win32.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/same_content.h"

namespace sorvel::platform {

/// Called with the bytes read so far; a read of many megabytes calls it now and then.
using ReadProgressFn = std::function<void(std::uint64_t done)>;

/// XXH3-128 of the bytes of the open file `file` from its start to its end, read through `buffer`
/// (`size` bytes, aligned to the sector when `file` was opened with FILE_FLAG_NO_BUFFERING).
/// Throws std::system_error naming `path`.
ContentHash HashHandle(HANDLE file, char* buffer, std::size_t size, const std::string& path,
                       const ReadProgressFn& progress = {});

/// A buffer that unbuffered reads take: aligned to the page, which is a multiple of any sector.
class AlignedBuffer {
 public:
  explicit AlignedBuffer(std::size_t size);
  ~AlignedBuffer();
  AlignedBuffer(const AlignedBuffer&) = delete;
  AlignedBuffer& operator=(const AlignedBuffer&) = delete;
  char* Get() const { return data_; }
  std::size_t Size() const { return size_; }

 private:
  char* data_;
  std::size_t size_;
};

/// Sizes and digests of files on the real file system, through one buffer of its own.
class Win32ContentProbe : public ContentProbe {
 public:
  /// Under Links::kRefuse a reparse point (a link or a junction) is no regular file.
  std::optional<std::uint64_t> RegularFileSize(const std::u16string& path, Links links) override;
  std::optional<ContentHash> HashOf(const std::u16string& path, Links links,
                                    const std::function<void()>& pause) override;

 private:
  std::unique_ptr<AlignedBuffer> buffer_;
};

}  // namespace sorvel::platform
