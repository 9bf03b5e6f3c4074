#include "copying/name_filter.h"

#include <xxhash.h>

#include <utility>

namespace sorvel::platform {
namespace {

constexpr std::size_t kFirstSlots = 1024;

// A name's fingerprint, never 0; its low bits are where its probe begins, at any table size.
std::uint32_t FingerprintOf(std::string_view name) {
  const XXH64_hash_t hash = XXH3_64bits(name.data(), name.size());
  const auto folded = static_cast<std::uint32_t>(hash ^ (hash >> 32));
  return folded == 0 ? 1u : folded;
}

}  // namespace

void NameFilter::Add(std::string_view name) {
  // Kept at most half full, so that a probe ends within a few slots.
  if (2 * (count_ + 1) > slots_.size()) Grow();
  if (Place(FingerprintOf(name))) ++count_;
}

bool NameFilter::MayHold(std::string_view name) const {
  return !slots_.empty() && slots_[SlotOf(FingerprintOf(name))] != 0;
}

std::size_t NameFilter::SlotOf(std::uint32_t fingerprint) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = fingerprint & mask;
  while (slots_[at] != 0 && slots_[at] != fingerprint) at = (at + 1) & mask;
  return at;
}

bool NameFilter::Place(std::uint32_t fingerprint) {
  const std::size_t at = SlotOf(fingerprint);
  if (slots_[at] != 0) return false;
  slots_[at] = fingerprint;
  return true;
}

void NameFilter::Grow() {
  std::vector<std::uint32_t> old = std::exchange(slots_, std::vector<std::uint32_t>(
                                                             slots_.empty() ? kFirstSlots : 2 * slots_.size()));
  for (const std::uint32_t fingerprint : old) {
    if (fingerprint != 0) Place(fingerprint);
  }
}

}  // namespace sorvel::platform
