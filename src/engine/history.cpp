#include "engine/history.h"

#include <algorithm>

namespace sorvel {

bool AddHistoryList(std::span<std::u16string> slots, int lo, const std::u16string& text,
                    bool accepted) {
  const bool found = std::find(slots.begin(), slots.end(), text) != slots.end();
  if (found || !accepted || slots.empty()) return false;
  // Slot 1 sits at index 1 - lo; everything from there moves down one, the last entry drops.
  const std::size_t first = static_cast<std::size_t>(1 - lo);
  for (std::size_t i = slots.size() - 1; i > first; --i) slots[i] = slots[i - 1];
  slots[first] = text;
  return true;
}

}  // namespace sorvel
