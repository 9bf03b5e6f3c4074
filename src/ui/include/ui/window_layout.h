#pragma once

#include <QObject>
#include <array>

#include "core/error_report.h"
#include "ui/layout.h"
#include "ui/twips.h"

class QComboBox;
class QFrame;
class QLabel;
class QMainWindow;
class QPlainTextEdit;
class QStatusBar;
class QTableWidget;
class QWidget;

namespace sorvel::ui {

class DriveList;
class FileList;
class FolderList;

/// Puts a control at a place in twips, inside its container's border.
void Place(QWidget* w, const TwipRect& r, const Twips& twips);

/// The controls the layout moves and reads; the window owns them.
struct WindowLayoutWidgets {
  QMainWindow* window = nullptr;                 ///< frm_Main
  QStatusBar* status_bar = nullptr;              ///< bar_StatusBar_01
  std::array<QLabel*, 3> panels{};               ///< its panels 1 to 3
  QFrame* fra_Main = nullptr;                    ///< pic_fra_Main
  QFrame* fra_Command = nullptr;                 ///< pic_fra_Command
  QPlainTextEdit* org_dir_str = nullptr;         ///< txt_OrgDirStr
  QPlainTextEdit* add_dir_str = nullptr;         ///< txt_AddDirStr
  QFrame* fra_FileChg = nullptr;                 ///< pic_fra_FileChg
  std::array<QFrame*, 2> fra_FileChg_Sub{};      ///< pic_fra_FileChg_Sub(0), (1)
  QTableWidget* grid = nullptr;                  ///< grd_MSFlex_FileChg
  QFrame* fra_DirTo = nullptr;                   ///< pic_fra_DirTo
  QComboBox* dir_to = nullptr;                   ///< cmb_DirTo
  QFrame* fra_Select = nullptr;                  ///< pic_fra_Select
  std::array<QFrame*, 2> fra_File{};             ///< pic_fra_File(0), (1)
  DriveList* drive = nullptr;                    ///< drv_Drive_01
  FolderList* folder = nullptr;                  ///< dir_Dir_01
  QComboBox* pattern = nullptr;                  ///< cmb_File_01
  FileList* files = nullptr;                     ///< fil_File_01
};

/// The window's Resize handling: the minimum size, then the layout rules applied to the controls.
class WindowLayout : public QObject {
  Q_OBJECT

 public:
  WindowLayout(const WindowLayoutWidgets& widgets, ErrorReporter& reporter, const Twips& twips,
               QObject* parent = nullptr);

  /// Lays the window out for its current size; a minimised window stays as it is.
  void Apply();

 private:
  WindowLayoutWidgets w_;
  ErrorReporter& reporter_;
  const Twips& twips_;
};

}  // namespace sorvel::ui
