#include "engine/same_content.h"

namespace sorvel {

bool SameContentSearch::Matches(const std::u16string& candidate, Links links) {
  if (!size_read_) {
    size_ = probe_.RegularFileSize(source_, Links::kFollow);
    size_read_ = true;
  }
  if (!size_) return false;
  const std::optional<std::uint64_t> size = probe_.RegularFileSize(candidate, links);
  if (size != size_) return false;
  if (!hash_read_) {
    hash_ = probe_.HashOf(source_, Links::kFollow, pause_);
    hash_read_ = true;
  }
  if (!hash_) return false;
  // A link or other object put under the name since its size was read is no copy either.
  const std::optional<ContentHash> hash = probe_.HashOf(candidate, links, pause_);
  return hash && *hash == *hash_;
}

}  // namespace sorvel
