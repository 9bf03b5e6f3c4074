#pragma once

#include <string>

namespace sorvel {

/// Status bar panel 2: the length of the longest selected name.
std::u16string MaxStringsText(long long longest);

/// Status bar panel 3: the selected count of the listed count.
std::u16string FilesText(long long selected, long long listed);

}  // namespace sorvel
