#pragma once

#include <span>
#include <string>

#include "core/slot_list.h"

namespace sorvel {

/// The list step of the history insert over slots lo..hi (slots[0] is slot lo).
/// A text not found in any slot and accepted goes into slot 1, the others move down one slot,
/// slot hi's entry is dropped and slot 0 (when lo is 0) is never written. Gives true when the
/// list changed.
bool AddHistoryList(std::span<std::u16string> slots, int lo, const std::u16string& text,
                    bool accepted);

template <int Lo, int Hi>
bool AddHistoryList(SlotList<Lo, Hi>& list, const std::u16string& text, bool accepted) {
  return AddHistoryList(list.Span(), Lo, text, accepted);
}

}  // namespace sorvel
