#pragma once

#include <QMainWindow>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/error_report.h"
#include "core/program_state.h"
#include "core/settings_store.h"
#include "engine/add_dir_str.h"
#include "engine/file_system.h"
#include "ui/main_controls.h"
#include "ui/twips.h"

namespace sorvel::platform {
class Browsing;
class Notifier;
class RunRecords;
class Shell;
class Volumes;
}

namespace sorvel::ui {

class CopyRunPart;
class DestinationRow;
class FontSize;
class HelpVersion;
class NamingInputs;
class OptionMenu;
class ReplaceGrid;
class RunNotice;
class SourceBrowser;
class ToolMenu;
class WindowLayout;

/// What the window uses from outside; each part is handed the ones it needs.
struct WindowServices {
  ErrorReporter& reporter;
  platform::Shell& shell;      ///< the desktop's opener and folder dialog
  FileSystem& file_system;     ///< read and written by the copy run
  SettingsStore& settings;     ///< written when the window closes
  const platform::Browsing& browsing;     ///< the folders the lists show and the paths they test
  const platform::Volumes& volumes;       ///< the drive list's volumes
  const platform::RunRecords& run_records;  ///< the run logs and their undo
  platform::Notifier& notifier;  ///< the notice of a run's end and its progress on the taskbar
};

/// The program's one window, frm_Main: it builds the controls and the parts that handle them,
/// wires the parts together, and runs the window's own Load and Unload.
class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  /// The window's own font size; the FontSize item of this size is checked at start.
  static constexpr int kDesignFontSize = 9;

  MainWindow(ProgramState& state, const WindowServices& services);
  ~MainWindow() override;

  const Twips& twips() const { return twips_; }
  bool copy_running() const;
  /// The paths the program was started with, for the source browser.
  void OpenPaths(const QStringList& paths);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // Set-up and tear-down.
  void CreateControls();
  void CreateMenus();
  void CreateParts();
  void ConnectSignals();
  void Load();
  void Unload();
  void FillHistoriesAtLoad();
  void ExitClick();
  /// What a run locks beside the design's inputs: the menu commands that read or change what it uses.
  std::vector<QAction*> RunLockedCommands() const;
  /// The naming settings as the boxes, the table and the position buttons hold them.
  NamingSettings NamingSettingsOfControls() const;

  ProgramState& state_;
  ErrorReporter& reporter_;
  platform::Shell& shell_;
  FileSystem& file_system_;
  SettingsStore& settings_;
  const platform::Browsing& browsing_;
  const platform::Volumes& volumes_;
  const platform::RunRecords& run_records_;
  platform::Notifier& notifier_;
  MainControls c_;
  Twips twips_;

  // The parts, children of the window.
  SourceBrowser* browser_ = nullptr;
  DestinationRow* destination_ = nullptr;
  NamingInputs* naming_ = nullptr;
  OptionMenu* options_ = nullptr;
  ReplaceGrid* grid_ = nullptr;
  WindowLayout* layout_ = nullptr;
  FontSize* font_size_ = nullptr;
  HelpVersion* help_ = nullptr;
  CopyRunPart* copy_run_ = nullptr;
  ToolMenu* tools_ = nullptr;
  RunNotice* notice_ = nullptr;

  bool unloaded_ = false;
};

}  // namespace sorvel::ui
