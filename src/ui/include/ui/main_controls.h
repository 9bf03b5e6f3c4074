/*
 * Gathers raw pointers to the main window's widgets, menus and actions in one plain struct, which
 * the window keeps by value and draws on when it hands its parts the controls they need. Nothing
 * here creates or deletes a widget: pointers start null, arrays hold nulls and maps start empty,
 * so a control must be stored before its pointer is copied elsewhere, as a copy taken earlier
 * stays null.
 */
#pragma once

#include <array>
#include <map>

#include "core/option_table.h"

// Incomplete types are enough for storing pointers; code that calls a member or converts one of
// these to QWidget* needs the class's full header.
class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTableWidget;
class QWidget;

namespace sorvel::ui {

class CaptionLabel;
class DriveList;
class FileList;
class FolderList;
class StepProgressBar;
class UpDown;

/// The controls and menus of frm_Main, under their design names.
struct MainControls {
  QFrame* pic_fra_Main = nullptr;
  QStatusBar* bar_StatusBar_01 = nullptr;
  std::array<QLabel*, 3> bar_StatusBar_01_Panel{};  ///< panels 1 to 3
  QPlainTextEdit* txt_Info_File = nullptr;
  QLabel* lbl_Info_File = nullptr;

  QFrame* pic_fra_Command = nullptr;
  std::array<CaptionLabel*, 2> lbl_Label_02{};
  QPlainTextEdit* txt_OrgDirStr = nullptr;
  QPlainTextEdit* txt_AddDirStr = nullptr;

  QFrame* pic_fra_Config = nullptr;
  // Keyed by the design's own index, so the first label is at 6, not 0; operator[] with an absent
  // index such as 5 would add a null entry.
  std::map<int, CaptionLabel*> lbl_Label_01;  ///< indices 6 to 11
  QComboBox* cmb_DirSep = nullptr;
  QLineEdit* txt_DirName_Head = nullptr;
  UpDown* updn_DirName_Head = nullptr;
  QLineEdit* txt_DirName_Foot = nullptr;
  UpDown* updn_DirName_Foot = nullptr;
  QLineEdit* txt_FileNameLength = nullptr;
  UpDown* updn_FileNameLength = nullptr;
  QComboBox* cmb_AddHead = nullptr;
  QComboBox* cmb_AddFoot = nullptr;
  std::array<QRadioButton*, 2> opt_AddPosition{};
  QPushButton* cmd_Start = nullptr;
  QPushButton* cmd_Stop = nullptr;
  StepProgressBar* bar_ProgressBar_01 = nullptr;

  QFrame* pic_fra_FileChg = nullptr;
  std::array<QFrame*, 2> pic_fra_FileChg_Sub{};
  QLineEdit* txt_grd_Befor = nullptr;
  QLineEdit* txt_grd_After = nullptr;
  QLineEdit* txt_grd_Number = nullptr;
  // Has the same type as ReplaceGridWidgets::commands, so the two counts must change together for
  // the array to be assignable whole.
  std::array<QPushButton*, 5> cmd_grd_FileChg{};
  QTableWidget* grd_MSFlex_FileChg = nullptr;

  QFrame* pic_fra_DirTo = nullptr;
  std::array<QPushButton*, 2> cmd_CopyDir{};
  QPushButton* cmd_DirTo_Open = nullptr;
  QPushButton* cmd_DirTo_Select = nullptr;
  QComboBox* cmb_DirTo = nullptr;

  QFrame* pic_fra_Select = nullptr;
  std::array<QFrame*, 2> pic_fra_File{};
  DriveList* drv_Drive_01 = nullptr;
  FolderList* dir_Dir_01 = nullptr;
  QComboBox* cmb_File_01 = nullptr;
  FileList* fil_File_01 = nullptr;

  QMenu* mnu_File = nullptr;
  QAction* mnu_File_Exit = nullptr;
  QMenu* mnu_FontSize = nullptr;
  // Keyed by font size, with gaps: looking up 10 through operator[] would insert a null action
  // that a later loop over the map would meet.
  std::map<int, QAction*> mnu_FontSize_Size;  ///< 8, 9, 11, 12, 14, 16, 18, 20, 22, 24
  QMenu* mnu_Tool = nullptr;
  QAction* mnu_Tool_Preview = nullptr;
  QAction* mnu_Tool_Undo = nullptr;
  QMenu* mnu_Option = nullptr;
  /// The items of the option table's switches (mnu_Tool_Summary, mnu_Option_Verify, ...), each at
  /// its row's index, in the "ツール" or the "オプション" menu as its row says.
  std::array<QAction*, kOptionSwitchCount> option_items{};
  QMenu* mnu_Help = nullptr;
  QAction* mnu_Help_Help = nullptr;
  QAction* mnu_Help_Version = nullptr;
};

}  // namespace sorvel::ui
