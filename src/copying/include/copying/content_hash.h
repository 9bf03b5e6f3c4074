#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/same_content.h"

namespace sorvel::platform {

/// Called with the bytes read so far; a read of many megabytes calls it now and then.
using ReadProgressFn = std::function<void(std::uint64_t done)>;

/// XXH3-128 of the bytes of `fd` from its start to its end, read through `buffer` (`size`
/// bytes; aligned as O_DIRECT wants when `fd` was opened so). Throws std::system_error naming
/// `path`; a descriptor that refuses unaligned O_DIRECT reads gives EINVAL.
/// A short read that reaches `known_end` (the size fstat gave just before) ends the read without
/// the one more read that would find the end.
ContentHash HashDescriptor(int fd, char* buffer, std::size_t size, const std::string& path,
                           const ReadProgressFn& progress = {}, std::uint64_t known_end = UINT64_MAX);

/// Sizes and digests of files on the real file system, through one buffer of its own. The files
/// expected are read ahead on a few threads, and a digest read ahead serves when the status just
/// read for the size (the file, its size, its times) is still the status it was read with.
class PosixContentProbe : public ContentProbe {
 public:
  PosixContentProbe();
  ~PosixContentProbe() override;
  PosixContentProbe(const PosixContentProbe&) = delete;
  PosixContentProbe& operator=(const PosixContentProbe&) = delete;

  std::optional<std::uint64_t> RegularFileSize(const std::u16string& path, Links links) override;
  std::optional<ContentHash> HashOf(const std::u16string& path, Links links,
                                    const std::function<void()>& pause) override;
  void Expect(const std::vector<std::pair<std::u16string, Links>>& paths) override;
  /// The status of `path` just read by the file system itself, looked up as `links` says: the next
  /// RegularFileSize of that path takes it instead of reading it again.
  void Saw(const std::string& path, Links links, const struct stat& st);

 private:
  struct Ahead;
  std::unique_ptr<char[]> buffer_;
  /// A file and the status RegularFileSize last read of it, against which a digest read ahead
  /// is checked; one for each kind of look-up, as a search asks of a source and of a name.
  struct Sized {
    std::string path;
    struct stat st {};
  };
  Sized sized_[2];
  Sized seen_[2];  ///< from Saw, until the next RegularFileSize of the same kind
  std::unique_ptr<Ahead> ahead_;
};

}  // namespace sorvel::platform
