#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace sorvel::platform {

/// The names of a folder kept as 32-bit fingerprints, to tell without a look-up that a name is
/// not there: 8 to 16 bytes a name, none of them copied. A name it may hold is looked up on disk.
class NameFilter {
 public:
  void Add(std::string_view name);
  /// False when the name was never added; true when it was, and now and then when it was not.
  bool MayHold(std::string_view name) const;
  std::size_t size() const { return count_; }

 private:
  void Grow();
  /// The slot that holds the fingerprint, else the empty one where its probe ends.
  std::size_t SlotOf(std::uint32_t fingerprint) const;
  /// Gives false when the fingerprint was there already.
  bool Place(std::uint32_t fingerprint);

  std::vector<std::uint32_t> slots_;  ///< open addressing; 0 is an empty slot
  std::size_t count_ = 0;
};

}  // namespace sorvel::platform
