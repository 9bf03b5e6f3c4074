#pragma once

#include <QString>
#include <memory>

#include "core/program_state.h"
#include "core/startup.h"
#include "platform/qt/shell.h"
#include "platform/qt/single_instance.h"
#include "ui/error_box.h"

namespace sorvel::ui {

class MainWindow;

/// What the window shares with start-up: the error report, the shell and the settings file.
class AppContext : public StartupHost {
 public:
  AppContext();
  ~AppContext() override;

  bool AnotherInstanceRuns() override;
  std::u16string HelpFilePath() override;
  void LoadIni(ProgramState& state) override;
  void ShowMainWindow(ProgramState& state) override;
  ErrorReporter& Reporter() override { return errors_; }

  void SaveIni(const ProgramState& state);
  /// The settings file; empty means the one beside the executable (or its fallback).
  void SetSettingsPath(const QString& path) { settings_path_ = path; }
  QString SettingsPath() const;
  platform::Shell& shell() { return *shell_; }
  void SetShell(std::unique_ptr<platform::Shell> shell) { shell_ = std::move(shell); }
  MainWindow* window() const { return window_.get(); }

 private:
  std::unique_ptr<platform::SingleInstance> instance_;
  ErrorBox errors_;
  std::unique_ptr<platform::Shell> shell_;
  std::unique_ptr<MainWindow> window_;
  QString settings_path_;
};

/// Maps the design's font names onto the Japanese fonts installed here.
void InstallFontSubstitutions();

}  // namespace sorvel::ui
