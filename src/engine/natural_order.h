#pragma once

#include <string_view>

namespace sorvel {

/// Natural name order: runs of digits compare by their value ("file2" before "file10"),
/// letters regardless of ASCII case; names equal by that rule fall back to exact code-unit order,
/// so the order is total.
bool NaturalLess(std::u16string_view a, std::u16string_view b);

}  // namespace sorvel
