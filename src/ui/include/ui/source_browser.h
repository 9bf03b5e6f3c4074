#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>

#include "core/error_report.h"
#include "core/program_state.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QWidget;

namespace sorvel::platform {
class Browsing;
class Shell;
class Volumes;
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
  QLabel* panel1 = nullptr;            ///< status bar panel 1: notes folders of a tree not read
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
  /// Loops over the list's items hand control to the event queue once per this many items.
  static constexpr int kYieldEvery = 4096;

  SourceBrowser(ProgramState& state, const SourceBrowserWidgets& widgets,
                const SourceBrowserHooks& hooks, ErrorReporter& reporter, platform::Shell& shell,
                const platform::Browsing& browsing, const platform::Volumes& volumes,
                QObject* parent = nullptr);

  /// Start-up: moves the lists to the saved source folder when it holds a plain file; a folder
  /// that does not answer within a moment is moved to later, when it answers. Failures are ignored.
  void MoveToPath(const std::u16string& path);
  /// The paths the program was started with: a folder first moves the lists there; the paths
  /// after it, or all of them when the first is no folder, are taken as a drop.
  void OpenPaths(const QStringList& paths);
  /// Moves the drive and folder lists to `path` (the "↓" button); failures throw.
  void GoTo(const QString& path);
  /// Status bar panels 2 and 3 from the file list's selection.
  void ShowFileCount();
  /// Reads the file list's folder again (after a copy run). Throws std::system_error when the
  /// folder cannot be read, so the copy run's failure path reports it.
  void RefreshFileList();
  /// The "サブフォルダを含める" option: the file list shows the files of the folders under the
  /// source folder too, and the counts follow it.
  void SetIncludeSubFolders(bool on);

 private:
  void MoveListsTo(const std::u16string& candidate);
  void ConnectSignals();
  void DriveChange();
  void FolderChange();
  void FolderOpened(const QString& path);
  void PatternChange();
  void PatternLostFocus();
  void CaptureSelection();
  void OpenCurrentFile();
  void KeyDown(int key, Qt::KeyboardModifiers modifiers);
  void MouseDown(Qt::MouseButton button, const QPoint& pos);
  void MouseUp();
  void FilesDropped(const QStringList& paths);
  void ShowInfoPopup(const QPoint& pos);
  void Yield();

  ProgramState& state_;
  SourceBrowserWidgets w_;
  SourceBrowserHooks hooks_;
  ErrorReporter& reporter_;
  platform::Shell& shell_;
  const platform::Browsing& browsing_;
  const platform::Volumes& volumes_;
  // A loop that yields stops when a newer run of itself started meanwhile: its result is stale.
  quint64 capture_serial_ = 0;
  quint64 count_serial_ = 0;
};

}  // namespace sorvel::ui
