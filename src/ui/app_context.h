#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "core/program_state.h"
#include "core/startup.h"
#include "platform/qt/shell.h"
#include "platform/qt/single_instance.h"
#include "ui/error_box.h"

namespace sorvel::ui {

class MainWindow;

/// How the program starts; tests start it without the lock and with their own files.
struct AppOptions {
  bool single_instance = true;
  QString settings_path;  ///< empty: beside the executable
  QString help_path;      ///< empty: Sorvel.html beside the executable
  /// Empty: the desktop's opener and folder dialog. Set before the window exists, so every part
  /// of the window holds the same shell for its whole life.
  std::shared_ptr<platform::Shell> shell;
  /// The paths of the command line, handed to the window once it is shown; empty: none.
  QStringList initial_paths;
};

/// What the window shares with start-up: the error report, the shell and the settings file.
class AppContext : public StartupHost {
 public:
  AppContext();
  explicit AppContext(const AppOptions& options);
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
  const AppOptions& options() const { return options_; }

  /// The desktop's opener and folder browser of the source and destination controls.
  platform::Shell& shell() { return *shell_; }
  MainWindow* window() const { return window_.get(); }
  ErrorBox& error_box() { return errors_; }

 private:
  AppOptions options_;
  std::unique_ptr<platform::SingleInstance> instance_;
  ErrorBox errors_;
  std::shared_ptr<platform::Shell> shell_;
  std::unique_ptr<MainWindow> window_;
  QString settings_path_;
};

/// Maps the Windows font names the window asks for onto the Japanese fonts installed here.
void InstallFontSubstitutions();

}  // namespace sorvel::ui
