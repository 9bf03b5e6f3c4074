#include "engine/same_content.h"

namespace sorvel {

bool SameContentSearch::Matches(const std::u16string& candidate) {
  if (!size_read_) {
    size_ = probe_.RegularFileSize(source_);
    size_read_ = true;
  }
  if (!size_) return false;
  const std::optional<std::uint64_t> size = probe_.RegularFileSize(candidate);
  if (size != size_) return false;
  if (!hash_) hash_ = probe_.HashOf(source_, pause_);
  return probe_.HashOf(candidate, pause_) == *hash_;
}

}  // namespace sorvel
