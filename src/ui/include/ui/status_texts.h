#pragma once

#include <cstdint>
#include <string>

namespace sorvel::ui {

/// Status bar panel 2: the length of the longest selected name.
std::u16string MaxStringsText(long long longest);

/// Status bar panel 3: the selected count of the listed count.
std::u16string FilesText(long long selected, long long listed);

/// Status bar panel 1 while a large file is copied: its name, then its bytes done of its size in
/// megabytes of 1,048,576 bytes, written "##,##0.00".
std::u16string FileProgressText(const std::u16string& name, std::uint64_t done, std::uint64_t total);

/// Where the file information pop-up goes, in pixels: bottom edge at the pointer, centred on it,
/// never left of 0.
struct PopupPlace {
  int left = 0;
  int top = 0;
  bool operator==(const PopupPlace&) const = default;
};
PopupPlace PlacePopup(int pointer_x, int pointer_y, int width, int height);

}  // namespace sorvel::ui
