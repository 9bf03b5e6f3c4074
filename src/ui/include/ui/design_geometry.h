#pragma once

#include <stdexcept>
#include <string_view>

namespace sorvel::ui {

/// A rectangle in twips, measured from the inner top-left corner of its container.
struct TwipRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const TwipRect&) const = default;
};

/// Where one control of frm_Main sits at design.
struct DesignPlace {
  std::string_view control;    ///< its objectName
  std::string_view container;  ///< the objectName of its container; frm_Main: the window's client area
  TwipRect rect;
  int resize_rule = 0;  ///< the layout rule that moves or sizes it at run time; 0: it keeps this place
};

/// The design geometry of frm_Main, every control in its container's inner coordinates. Controls
/// are made at these places, and the layout reads from here the places its rules keep.
inline constexpr DesignPlace kDesignGeometry[] = {
    {"txt_Info_File", "frm_Main", {4095, 6615, 4320, 2325}},
    {"bar_StatusBar_01", "frm_Main", {0, 9060, 10890, 330}, 4},
    {"pic_fra_Main", "frm_Main", {0, 0, 10095, 6525}, 5},
    {"pic_fra_Command", "pic_fra_Main", {0, 0, 9990, 3585}, 6},
    {"pic_fra_Config", "pic_fra_Command", {105, 1155, 4110, 2430}},
    {"cmd_Stop", "pic_fra_Config", {-735, 1995, 1800, 330}},
    {"cmd_Start", "pic_fra_Config", {420, 1995, 1800, 330}},
    {"cmb_DirSep", "pic_fra_Config", {2310, 105, 1695, 300}},
    {"txt_DirName_Head", "pic_fra_Config", {2310, 420, 585, 270}},
    {"updn_DirName_Head", "pic_fra_Config", {2895, 420, 240, 270}},
    {"txt_DirName_Foot", "pic_fra_Config", {3150, 420, 585, 270}},
    {"updn_DirName_Foot", "pic_fra_Config", {3735, 420, 240, 270}},
    {"txt_FileNameLength", "pic_fra_Config", {2310, 735, 1455, 270}},
    {"updn_FileNameLength", "pic_fra_Config", {3765, 735, 240, 270}},
    {"cmb_AddHead", "pic_fra_Config", {2310, 1050, 1695, 300}},
    {"cmb_AddFoot", "pic_fra_Config", {2310, 1365, 1695, 300}},
    {"opt_AddPosition(0)", "pic_fra_Config", {2310, 1680, 645, 225}},
    {"opt_AddPosition(1)", "pic_fra_Config", {3150, 1680, 645, 225}},
    {"bar_ProgressBar_01", "pic_fra_Config", {2310, 2100, 1695, 225}},
    {"lbl_Label_01(11)", "pic_fra_Config", {105, 105, 2220, 225}},
    {"lbl_Label_01(10)", "pic_fra_Config", {105, 420, 2220, 225}},
    {"lbl_Label_01(9)", "pic_fra_Config", {105, 735, 2220, 225}},
    {"lbl_Label_01(8)", "pic_fra_Config", {105, 1050, 2220, 225}},
    {"lbl_Label_01(7)", "pic_fra_Config", {105, 1365, 2220, 225}},
    {"lbl_Label_01(6)", "pic_fra_Config", {105, 1680, 2220, 225}},
    {"lbl_Label_02(0)", "pic_fra_Command", {105, 210, 1380, 225}},
    {"txt_OrgDirStr", "pic_fra_Command", {1575, 105, 3690, 480}, 7},
    {"lbl_Label_02(1)", "pic_fra_Command", {105, 630, 1380, 225}},
    {"txt_AddDirStr", "pic_fra_Command", {1575, 630, 3690, 480}, 7},
    {"pic_fra_FileChg", "pic_fra_Command", {4305, 1155, 5475, 2220}, 7},
    {"pic_fra_FileChg_Sub(0)", "pic_fra_FileChg", {0, 0, 5370, 750}, 8},
    {"txt_grd_Befor", "pic_fra_FileChg_Sub(0)", {0, 420, 1500, 270}},
    {"txt_grd_After", "pic_fra_FileChg_Sub(0)", {1470, 420, 1500, 270}},
    {"txt_grd_Number", "pic_fra_FileChg_Sub(0)", {3045, 420, 645, 270}},
    {"cmd_grd_FileChg(0)", "pic_fra_FileChg_Sub(0)", {105, 50, 645, 330}},
    {"cmd_grd_FileChg(1)", "pic_fra_FileChg_Sub(0)", {840, 50, 645, 330}},
    {"cmd_grd_FileChg(2)", "pic_fra_FileChg_Sub(0)", {1575, 50, 645, 330}},
    {"cmd_grd_FileChg(3)", "pic_fra_FileChg_Sub(0)", {2415, 50, 435, 330}},
    {"cmd_grd_FileChg(4)", "pic_fra_FileChg_Sub(0)", {2835, 50, 435, 330}},
    {"pic_fra_FileChg_Sub(1)", "pic_fra_FileChg", {0, 1155, 3270, 960}, 9},
    {"grd_MSFlex_FileChg", "pic_fra_FileChg_Sub(1)", {105, 105, 2745, 750}, 10},
    {"pic_fra_DirTo", "pic_fra_Main", {0, 3675, 9990, 540}, 11},
    {"cmd_CopyDir(0)", "pic_fra_DirTo", {105, 105, 330, 330}},
    {"cmd_CopyDir(1)", "pic_fra_DirTo", {525, 105, 330, 330}},
    {"cmd_DirTo_Open", "pic_fra_DirTo", {945, 105, 855, 330}},
    {"cmd_DirTo_Select", "pic_fra_DirTo", {1890, 105, 855, 330}},
    {"cmb_DirTo", "pic_fra_DirTo", {2835, 105, 2220, 300}, 12},
    {"pic_fra_Select", "pic_fra_Main", {105, 4620, 9150, 1485}, 13},
    {"pic_fra_File(0)", "pic_fra_Select", {210, 105, 4215, 1170}, 14},
    {"drv_Drive_01", "pic_fra_File(0)", {105, 105, 3585, 300}, 16},
    {"dir_Dir_01", "pic_fra_File(0)", {105, 525, 3900, 510}, 17},
    {"pic_fra_File(1)", "pic_fra_Select", {4620, 105, 4215, 1170}, 15},
    {"cmb_File_01", "pic_fra_File(1)", {105, 105, 3585, 300}, 18},
    {"fil_File_01", "pic_fra_File(1)", {105, 525, 3585, 450}, 18},
    {"lbl_Info_File", "frm_Main", {1365, 6720, 525, 210}},
};

/// The design place of a control; throws std::out_of_range for a name the table lacks (at compile
/// time, a name the table lacks does not compile).
constexpr const DesignPlace& DesignPlaceOf(std::string_view control) {
  for (const DesignPlace& place : kDesignGeometry) {
    if (place.control == control) return place;
  }
  throw std::out_of_range("no design place for a control of that name");
}

/// The design rectangle of a control, as DesignPlaceOf finds it.
constexpr TwipRect Design(std::string_view control) { return DesignPlaceOf(control).rect; }

}  // namespace sorvel::ui
