#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "core/error_report.h"
#include "core/program_state.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QWidget;

namespace sorvel::platform {
class Shell;
}

namespace sorvel::ui {

class DriveList;
class FolderList;
class FileList;

/// The controls the source browser drives; the window owns them.
struct SourceBrowserWidgets {
  QWidget* window = nullptr;           ///< frm_Main, for the pop-up's placement
  DriveList* drive = nullptr;          ///< drv_Drive_01
  FolderList* folder = nullptr;        ///< dir_Dir_01
  QComboBox* pattern = nullptr;        ///< cmb_File_01
  FileList* files = nullptr;           ///< fil_File_01
  QLabel* panel2 = nullptr;            ///< status bar panel 2: longest selected name
  QLabel* panel3 = nullptr;            ///< status bar panel 3: file counts
  QPlainTextEdit* info = nullptr;      ///< txt_Info_File, the file information pop-up
  QLabel* info_label = nullptr;        ///< lbl_Info_File, measures the pop-up's text
};

/// What the browser calls back into the window.
struct SourceBrowserHooks {
  std::function<void()> make_add_dir_str;  ///< rebuild the added directory string
  std::function<void()> yield;             ///< let pending events run
};

/// The source browser's handlers: drive, folder, pattern, selection capture, counts, pop-up,
/// select-all, double-click and drops.
class SourceBrowser : public QObject {
  Q_OBJECT

 public:
  SourceBrowser(ProgramState& state, const SourceBrowserWidgets& widgets,
                const SourceBrowserHooks& hooks, ErrorReporter& reporter, platform::Shell& shell,
                QObject* parent = nullptr);

  /// Start-up: moves the lists to the saved source folder when it holds a plain file.
  /// Failures are ignored.
  void MoveToPath(const std::u16string& path);
  /// Moves the drive and folder lists to `path` (the "↓" button); failures throw.
  void GoTo(const QString& path);
  /// Status bar panels 2 and 3 from the file list's selection.
  void ShowFileCount();
  /// Reads the file list's folder again (after a copy run).
  void RefreshFileList();

 private:
  ProgramState& state_;
  SourceBrowserWidgets w_;
  SourceBrowserHooks hooks_;
  ErrorReporter& reporter_;
  platform::Shell& shell_;
};

}  // namespace sorvel::ui
