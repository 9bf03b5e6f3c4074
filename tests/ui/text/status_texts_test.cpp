/*
 * Checks where a popup is placed and how the status bar's texts are worded, from plain numbers and
 * without a window.
 */
#include "ui/status_texts.h"

#include <gtest/gtest.h>

namespace sorvel::ui {
namespace {

struct PlaceCase {
  const char* name;
  int x, y, width, height;
  PopupPlace place;
};

TEST(PlacePopup, BottomAtPointerCentredNeverLeftOfZero) {
  // Left is x less half the width, rounded down: 300 - 50 = 250 for width 101, while 10 - 50 is
  // raised to 0. Top is y less the height, so 20 - 60 stays -40.
  const PlaceCase cases[] = {
      {"centred", 300, 200, 101, 60, {250, 140}},
      {"near_left_edge", 10, 200, 100, 60, {0, 140}},
      {"above_top_not_clamped", 300, 20, 100, 60, {250, -40}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PlacePopup(c.x, c.y, c.width, c.height), c.place);
  }
}

TEST(StatusTexts, PanelsTwoAndThree) {
  EXPECT_EQ(MaxStringsText(0), u"MaxStrings : 0");
  EXPECT_EQ(MaxStringsText(12), u"MaxStrings : 12");
  EXPECT_EQ(FilesText(0, 12), u"Files : 0 / 12");
  EXPECT_EQ(FilesText(100000, 100000), u"Files : 100000 / 100000");
}

TEST(StatusTexts, PanelOneShowsTheFileInHand) {
  struct Case {
    const char* name;
    std::uint64_t done, total;
    const char16_t* text;
  };
  // An MB here is 1 << 20 bytes: 3 << 17 is 0.375 of it, so 5.375 shows as 5.38.
  const Case cases[] = {
      {"start", 0, 24u << 20, u"big.bin : 0.00 / 24.00 MB"},
      {"half_of_4_GiB", 2ull << 30, 4ull << 30, u"big.bin : 2,048.00 / 4,096.00 MB"},
      {"hundredths_rounded_half_up", (5u << 20) + (3u << 17), 6u << 20, u"big.bin : 5.38 / 6.00 MB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FileProgressText(u"big.bin", c.done, c.total), c.text);
  }
}

}  // namespace
}  // namespace sorvel::ui
