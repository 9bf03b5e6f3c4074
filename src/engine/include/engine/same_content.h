#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sorvel {

/// A 128-bit digest of a file's bytes.
struct ContentHash {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  bool operator==(const ContentHash&) const = default;
};

/// Whether a path's last component may be a symbolic link to the file asked about.
enum class Links {
  kFollow,  ///< a source, which the user may reach through links
  kRefuse,  ///< a name in the destination: only a regular file standing there under it counts
};

/// What the search for a copy already there needs of the file system.
class ContentProbe {
 public:
  virtual ~ContentProbe() = default;
  /// The size of the regular file at `path`; nothing for anything else (a link, under
  /// `Links::kRefuse`), or when nothing stands there.
  virtual std::optional<std::uint64_t> RegularFileSize(const std::u16string& path, Links links) = 0;
  /// The digest of the bytes of the regular file at `path`; nothing when no regular file stands
  /// there now (as `RegularFileSize`). `pause`, when given, runs now and then while a large file
  /// is read. Throws when it cannot be read.
  virtual std::optional<ContentHash> HashOf(const std::u16string& path, Links links,
                                            const std::function<void()>& pause) = 0;
  /// The files likely to be asked about next, in order, so that their digests may be read ahead;
  /// what is asked is still answered for the file standing there then. Replaces the last list;
  /// an empty one ends it.
  virtual void Expect(const std::vector<std::pair<std::u16string, Links>>& /*paths*/) {}
};

/// Tells, name by name, whether a file holds the same bytes as one source: sizes first, digests
/// only where the sizes are equal, so a file of another size is never read, and the source is
/// read at most once however many names are asked about.
class SameContentSearch {
 public:
  /// `pause` runs now and then while a large file is read, so that the window stays live.
  SameContentSearch(std::u16string source, ContentProbe& probe, std::function<void()> pause = {})
      : source_(std::move(source)), probe_(probe), pause_(std::move(pause)) {}

  /// True when a regular file of the source's size and digest stands at `candidate`: a name in
  /// the destination (`Links::kRefuse`), or the source of a copy not made yet (`Links::kFollow`).
  bool Matches(const std::u16string& candidate, Links links);

 private:
  std::u16string source_;
  ContentProbe& probe_;
  std::function<void()> pause_;
  bool size_read_ = false;
  std::optional<std::uint64_t> size_;
  bool hash_read_ = false;
  std::optional<ContentHash> hash_;
};

}  // namespace sorvel
