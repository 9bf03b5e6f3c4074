#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sorvel {

/// The columns a text takes on a terminal: two for each wide or full-width character (kanji,
/// kana, full-width forms), one for any other.
std::size_t DisplayWidth(std::u16string_view text);

/// Rows of a help text, each "indent, name, spaces, description" and a line end, the
/// descriptions starting in one column by display width, `gap` columns after the widest name.
std::u16string AlignedRows(const std::vector<std::pair<std::u16string, std::u16string>>& rows,
                           std::size_t indent = 2, std::size_t gap = 2);

}  // namespace sorvel
