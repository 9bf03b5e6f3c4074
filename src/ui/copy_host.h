#pragma once

#include <QString>

#include "core/error_report.h"
#include "core/program_state.h"
#include "engine/copy_run.h"
#include "ui/main_controls.h"

namespace sorvel::platform {
class Shell;
}

namespace sorvel::ui {

class DestinationRow;
class MainWindow;
class SourceBrowser;

/// Locks (false) or unlocks (true) the inputs in their fixed order; Stop takes Start's place.
void SetCtrlEnabled(const MainControls& c, bool enabled);

/// The window's side of the copy run. Once the window has closed it touches no widget and
/// lets the run end at its next checkpoint.
class WindowCopyHost : public CopyHost {
 public:
  WindowCopyHost(ProgramState& state, MainWindow& window, const MainControls& controls,
                 SourceBrowser& browser, DestinationRow& destination, ErrorReporter& reporter,
                 platform::Shell& shell, QString help_path);

  /// The window closed during the run.
  void WindowClosed() { closed_ = true; }
  bool closed() const { return closed_; }

  void Yield(YieldPoint where) override;
  Answer AskQuestion(const std::u16string& text) override;
  void ShowInfo(const std::u16string& text) override;
  void FocusSelect() override;
  void SetProgress(const Progress& progress) override;
  void SetCtrlEnabled(bool enabled) override;
  void RefreshFileList() override;
  void ShowFileCount() override;
  void EnterDestinationHistory() override;
  void ReportError(const FailureInfo& failure) override;

 private:
  ProgramState& state_;
  MainWindow& window_;
  const MainControls& c_;
  SourceBrowser& browser_;
  DestinationRow& destination_;
  ErrorReporter& reporter_;
  platform::Shell& shell_;
  QString help_path_;
  bool closed_ = false;
};

}  // namespace sorvel::ui
