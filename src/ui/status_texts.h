#pragma once

#include <string>

namespace sorvel::ui {

/// Status bar panel 2: the length of the longest selected name.
std::u16string MaxStringsText(long long longest);

/// Status bar panel 3: the selected count of the listed count.
std::u16string FilesText(long long selected, long long listed);

/// Where the file information pop-up goes, in pixels: bottom edge at the pointer, centred on it,
/// never left of 0.
struct PopupPlace {
  int left = 0;
  int top = 0;
  bool operator==(const PopupPlace&) const = default;
};
PopupPlace PlacePopup(int pointer_x, int pointer_y, int width, int height);

}  // namespace sorvel::ui
