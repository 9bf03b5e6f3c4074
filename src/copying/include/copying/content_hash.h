#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/same_content.h"

namespace sorvel::platform {

/// Called with the bytes read so far; a read of many megabytes calls it now and then.
using ReadProgressFn = std::function<void(std::uint64_t done)>;

/// XXH3-128 of the bytes of `fd` from its start to its end, read through `buffer` (`size`
/// bytes; aligned as O_DIRECT wants when `fd` was opened so). Throws std::system_error naming
/// `path`; a descriptor that refuses unaligned O_DIRECT reads gives EINVAL.
ContentHash HashDescriptor(int fd, char* buffer, std::size_t size, const std::string& path,
                           const ReadProgressFn& progress = {});

/// Sizes and digests of files on the real file system, through one buffer of its own.
class PosixContentProbe : public ContentProbe {
 public:
  std::optional<std::uint64_t> RegularFileSize(const std::u16string& path, Links links) override;
  std::optional<ContentHash> HashOf(const std::u16string& path, Links links,
                                    const std::function<void()>& pause) override;

 private:
  std::unique_ptr<char[]> buffer_;
};

}  // namespace sorvel::platform
