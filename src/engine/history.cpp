#include "engine/history.h"

#include <algorithm>
#include <utility>

namespace sorvel {

bool AddHistoryList(std::span<std::u16string> slots, int lo, const std::u16string& text,
                    bool accepted) {
  // Every slot takes part in the found test: the fixed slot 0 and the empty slots too.
  const bool found = std::find(slots.begin(), slots.end(), text) != slots.end();
  if (found || !accepted) return false;
  const int hi = lo + static_cast<int>(slots.size()) - 1;
  if (lo > 1 || hi < 1) return false;  // a list without a slot 1 has nowhere to put the text
  const auto at = [&](int i) -> std::u16string& { return slots[static_cast<std::size_t>(i - lo)]; };
  for (int i = hi - 1; i >= 1; --i) at(i + 1) = std::move(at(i));
  at(1) = text;
  return true;
}

}  // namespace sorvel
