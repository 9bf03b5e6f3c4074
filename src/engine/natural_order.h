#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvel {

/// Natural name order: runs of digits compare by their value ("file2" before "file10"),
/// letters regardless of ASCII case; names equal by that rule fall back to fewer leading zeros
/// first, then exact code-unit order, so the order is total.
bool NaturalLess(std::u16string_view a, std::u16string_view b);

/// A key whose plain code-unit order is NaturalLess's order up to its tie-breaks: letters folded,
/// each digit run written as "0", its length without leading zeros, then its digits.
std::u16string NaturalSortKey(std::u16string_view name);

/// Sorts names into natural order; with keys built once, a folder of 100,000 names sorts in a
/// fraction of the time that comparing the names themselves takes.
void SortNatural(std::vector<std::u16string>& names);

/// The natural order of `count` names, `name(i)` giving the i-th: the indices in that order.
/// Sorts a list held in any form, without moving its names.
std::vector<std::size_t> NaturalOrder(std::size_t count,
                                      const std::function<std::u16string_view(std::size_t)>& name);

}  // namespace sorvel
