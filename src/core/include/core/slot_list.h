#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>

#include "core/messages.h"

namespace sorvel {

/// A fixed list of text slots numbered Lo to Hi, as the history lists are numbered.
template <int Lo, int Hi>
class SlotList {
 public:
  static constexpr int kLo = Lo;
  static constexpr int kHi = Hi;

  std::u16string& operator()(int i) { return slots_.at(Index(i)); }
  const std::u16string& operator()(int i) const { return slots_.at(Index(i)); }

  /// All slots, element 0 being slot Lo.
  std::span<std::u16string> Span() { return slots_; }
  std::span<const std::u16string> Span() const { return slots_; }

  bool operator==(const SlotList&) const = default;

 private:
  static std::size_t Index(int i) {
    if (i < Lo || i > Hi) throw std::out_of_range(msg::kSlotOutOfRange);
    return static_cast<std::size_t>(i - Lo);
  }
  std::array<std::u16string, static_cast<std::size_t>(Hi - Lo + 1)> slots_{};
};

}  // namespace sorvel
