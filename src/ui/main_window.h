#pragma once

#include <QMainWindow>
#include <memory>

#include "core/program_state.h"
#include "engine/copy_run.h"
#include "ui/layout.h"
#include "ui/main_controls.h"
#include "ui/twips.h"

namespace sorvel::ui {

class AppContext;
class DestinationRow;
class SourceBrowser;
class WindowCopyHost;

/// The program's one window, frm_Main.
class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  /// The window's own font size; the FontSize item of this size is checked at start.
  static constexpr int kDesignFontSize = 9;

  MainWindow(ProgramState& state, AppContext& context);
  ~MainWindow() override;

  const MainControls& controls() const { return c_; }
  const Twips& twips() const { return twips_; }
  bool copy_running() const { return copy_running_; }

  /// Builds the added directory string from the controls and shows it.
  void MakeAddDirStr();
  /// Rebuilds the replacement grid from the table.
  void ShowFileChgGrid();
  /// The paths the program was started with, for the source browser.
  void OpenPaths(const QStringList& paths);
  /// Locks (false) or unlocks (true) the inputs for a copy run.
  void SetCtrlEnabled(bool enabled);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  enum class NamingBox { kDirSep, kAddHead, kAddFoot };

  // Set-up and tear-down.
  void CreateControls();
  void CreateMenus();
  void CreateParts();
  void ConnectSignals();
  void Load();
  void Unload();
  void FillHistoriesAtLoad();
  void ExitClick();

  // Layout and font size.
  void ApplyLayout();
  /// Puts a control at a place in twips, inside its container's border.
  void Place(QWidget* w, const TwipRect& r) const;
  void FontSizeClick(int size);
  void CheckFontSizeItem(int size);

  // Naming inputs.
  void NamingBoxChange(NamingBox which);
  void NamingBoxLostFocus(NamingBox which);
  void NumberBoxChange();
  QComboBox* Box(NamingBox which) const;

  // Replacement grid.
  void GridRowColChange();
  void FileChgCommand(int index);
  void ChooseGridPair(int number);
  void YieldTableEditor();

  // Copy run.
  void StartClick();
  void StopClick();

  // Help and version.
  void HelpClick();
  void VersionClick();

  ProgramState& state_;
  AppContext& context_;
  MainControls c_;
  Twips twips_;
  std::unique_ptr<FileSystem> file_system_;
  SourceBrowser* browser_ = nullptr;
  DestinationRow* destination_ = nullptr;
  std::unique_ptr<WindowCopyHost> copy_host_;
  bool unloaded_ = false;
  bool copy_running_ = false;
  bool table_edit_running_ = false;
};

}  // namespace sorvel::ui
