#pragma once

#include "ui/design_geometry.h"

namespace sorvel::ui {

struct TwipSize {
  int width = 0;
  int height = 0;
  bool operator==(const TwipSize&) const = default;
};

/// Design values the rules read and never change.
inline constexpr int kDesignCommandHeight = Design("pic_fra_Command").height;
inline constexpr int kDesignSub0Height = Design("pic_fra_FileChg_Sub(0)").height;
inline constexpr int kDesignDirToHeight = Design("pic_fra_DirTo").height;
inline constexpr int kMinOuterWidth = 6300;
inline constexpr int kMinOuterHeight = 3600;
inline constexpr int kStatusBarHeight = 300;
inline constexpr int kStatusPanelWidth = 2100;

/// What the layout reads: the window's sizes and the heights it keeps.
struct LayoutInput {
  bool minimized = false;
  TwipSize outer;           ///< border, title bar and menu bar included
  TwipSize client;          ///< the status bar included
  int frame_border = 15;    ///< width of one side of a single frame border
  int command_height = kDesignCommandHeight;  ///< pic_fra_Command
  int sub0_height = kDesignSub0Height;        ///< pic_fra_FileChg_Sub(0)
  int dir_to_height = kDesignDirToHeight;     ///< pic_fra_DirTo
  int drive_height = Design("drv_Drive_01").height;    ///< drv_Drive_01, follows its font
  int pattern_height = Design("cmb_File_01").height;   ///< cmb_File_01, follows its font
  int dir_to_box_height = Design("cmb_DirTo").height;  ///< cmb_DirTo, follows its font
};

/// Where every control the rules move goes, each in its container's inner coordinates.
struct LayoutResult {
  /// Rules 2 and 3: the outer size to take first; when it differs, the layout runs again.
  TwipSize outer;
  bool skipped = false;  ///< minimised: nothing moves
  TwipRect status_bar;
  int panel_width[3] = {0, 0, 0};
  TwipRect fra_Main;
  TwipRect fra_Command;
  TwipRect txt_OrgDirStr;
  TwipRect txt_AddDirStr;
  TwipRect fra_FileChg;
  TwipRect fra_FileChg_Sub0;
  TwipRect fra_FileChg_Sub1;
  TwipRect grd_MSFlex_FileChg;
  TwipRect fra_DirTo;
  TwipRect cmb_DirTo;
  TwipRect fra_Select;
  TwipRect fra_File0;
  TwipRect fra_File1;
  TwipRect drv_Drive_01;
  TwipRect dir_Dir_01;
  TwipRect cmb_File_01;
  TwipRect fil_File_01;
};

/// The smallest outer size the window may take.
TwipSize MinimumOuterSize(int command_height);

/// The window's layout rules, in order, as one pure function.
LayoutResult Layout(const LayoutInput& in);

}  // namespace sorvel::ui
