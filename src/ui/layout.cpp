#include "ui/layout.h"

#include <algorithm>

namespace sorvel::ui {

namespace {

// Design places the rules keep.
constexpr TwipRect kOrgDirStr = Design("txt_OrgDirStr");
constexpr TwipRect kAddDirStr = Design("txt_AddDirStr");
constexpr TwipRect kFileChg = Design("pic_fra_FileChg");
constexpr int kSub0Left = Design("pic_fra_FileChg_Sub(0)").left;
constexpr TwipRect kDirTo = Design("cmb_DirTo");

int InnerWidth(const TwipRect& r, int border) { return r.width - 2 * border; }
int InnerHeight(const TwipRect& r, int border) { return r.height - 2 * border; }

// The rule for a text box or frame that stretches to 100 short of its container's right edge.
TwipRect StretchRight(TwipRect r, int container_inner_width) {
  r.width = container_inner_width - r.left - 100;
  return r;
}

}  // namespace

TwipSize MinimumOuterSize(int command_height) {
  return {kMinOuterWidth, std::max(kMinOuterHeight, 2 * command_height)};
}

LayoutResult Layout(const LayoutInput& in) {
  LayoutResult r;
  r.outer = in.outer;
  // 1.
  if (in.minimized) {
    r.skipped = true;
    return r;
  }
  // 2 and 3: the window takes its minimum first; the caller lays out again at the new size.
  if (r.outer.height < kMinOuterHeight) r.outer.height = kMinOuterHeight;
  if (2 * in.command_height > r.outer.height) r.outer.height = 2 * in.command_height;
  if (r.outer.width < kMinOuterWidth) r.outer.width = kMinOuterWidth;

  const int b = in.frame_border;
  const int client_w = in.client.width;
  const int client_h = in.client.height;

  // 4.
  r.status_bar = {0, client_h - kStatusBarHeight, client_w, kStatusBarHeight};
  r.panel_width[1] = kStatusPanelWidth;
  r.panel_width[2] = kStatusPanelWidth;
  r.panel_width[0] = client_w - r.panel_width[1] - r.panel_width[2] - 300;
  // 5.
  r.fra_Main = {0, 0, client_w, client_h - 300};
  const int main_w = InnerWidth(r.fra_Main, b);
  const int main_h = InnerHeight(r.fra_Main, b);
  // 6.
  r.fra_Command = {100, 100, main_w - 100 - 100, in.command_height};
  const int command_w = InnerWidth(r.fra_Command, b);
  // 7.
  r.txt_OrgDirStr = StretchRight(kOrgDirStr, command_w);
  r.txt_AddDirStr = StretchRight(kAddDirStr, command_w);
  r.fra_FileChg = StretchRight(kFileChg, command_w);
  const int file_chg_w = InnerWidth(r.fra_FileChg, b);
  const int file_chg_h = InnerHeight(r.fra_FileChg, b);
  // 8.
  r.fra_FileChg_Sub0 = {kSub0Left, 0, file_chg_w - kSub0Left, in.sub0_height};
  // 9.
  const int sub1_top = r.fra_FileChg_Sub0.top + r.fra_FileChg_Sub0.height;
  r.fra_FileChg_Sub1 = {0, sub1_top, file_chg_w, file_chg_h - sub1_top};
  // 10: the sub frames have no border, so their inner area is their whole area.
  r.grd_MSFlex_FileChg = {0, 0, r.fra_FileChg_Sub1.width, r.fra_FileChg_Sub1.height};
  // 11.
  r.fra_DirTo = {100, r.fra_Command.top + r.fra_Command.height, main_w - 100 - 100,
                 in.dir_to_height};
  // 12.
  r.cmb_DirTo = StretchRight(kDirTo, InnerWidth(r.fra_DirTo, b));
  r.cmb_DirTo.height = in.dir_to_box_height;
  // 13: pic_fra_Select and the two source frames have no border.
  const int select_top = r.fra_DirTo.top + r.fra_DirTo.height;
  r.fra_Select = {0, select_top, main_w, main_h - select_top};
  const int select_w = r.fra_Select.width;
  const int select_h = r.fra_Select.height;
  // 14: the twip left over by the halving goes to the right frame.
  const int half = select_w / 2;
  r.fra_File0 = {100, 100, half - 100 - 100, select_h - 100 - 100};
  // 15.
  const int file1_left = r.fra_File0.left + r.fra_File0.width + 100;
  r.fra_File1 = {file1_left, 100, select_w - file1_left - 100, select_h - 100 - 100};
  // 16.
  r.drv_Drive_01 = {0, 100, r.fra_File0.width, in.drive_height};
  // 17.
  const int dir_top = r.drv_Drive_01.top + r.drv_Drive_01.height + 100;
  r.dir_Dir_01 = {0, dir_top, r.fra_File0.width, r.fra_File0.height - dir_top};
  // 18.
  r.cmb_File_01 = {0, 100, r.fra_File1.width, in.pattern_height};
  const int fil_top = r.cmb_File_01.top + r.cmb_File_01.height + 100;
  r.fil_File_01 = {0, fil_top, r.fra_File1.width, r.fra_File1.height - fil_top};
  return r;
}

}  // namespace sorvel::ui
