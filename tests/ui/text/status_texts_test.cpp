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

}  // namespace
}  // namespace sorvel::ui
