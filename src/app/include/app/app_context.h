#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "core/program_state.h"
#include "core/settings_store.h"
#include "core/startup.h"
#include "desktop/instance_mailbox.h"
#include "desktop/notifier.h"
#include "desktop/shell.h"
#include "desktop/single_instance.h"
#include "desktop/termination_signals.h"
#include "desktop/volumes.h"
#include "listing/browsing.h"
#include "records/run_records.h"
#include "ui/error_box.h"

namespace sorvel {
class FileSystem;
}

namespace sorvel::ui {
class MainWindow;
}

namespace sorvel::app {

/// How the program starts; tests start it without the lock and with their own files.
struct AppOptions {
  bool single_instance = true;
  QString settings_path;  ///< empty: beside the executable
  QString help_path;      ///< empty: Sorvel.html beside the executable
  /// Empty: the desktop's opener and folder dialog. Set before the window exists, so every part
  /// of the window holds the same shell for its whole life.
  std::shared_ptr<platform::Shell> shell;
  /// Empty: the system's own file system, which the copy run reads and writes.
  std::shared_ptr<FileSystem> file_system;
  /// The paths of the command line, handed to the window once it is shown, or to the window of
  /// the instance that runs; empty: none.
  QStringList initial_paths;
};

/// The start-up host: it owns the services and the window, and hands the window the services it
/// uses. The window never calls back into it.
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
  void SetSettingsPath(const QString& path);
  QString SettingsPath() const;
  /// The store the settings are read from at start and written to at close.
  SettingsStore& settings_store();

  ui::MainWindow* window() const { return window_.get(); }

  /// From now on SIGTERM, SIGHUP and SIGINT close the window as its close box does (open boxes
  /// first), so that the settings are written once; one that comes before the window is shown
  /// closes it as soon as it is. A failure to watch them is written to standard error.
  void CloseOnTerminationSignals();

 private:
  void CloseAsTheCloseBoxDoes();

  AppOptions options_;
  std::unique_ptr<platform::SingleInstance> instance_;
  std::unique_ptr<platform::InstanceMailbox> mailbox_;
  std::shared_ptr<platform::Shell> shell_;
  std::shared_ptr<FileSystem> file_system_;
  ui::ErrorBox errors_;
  QString settings_path_;
  std::unique_ptr<SettingsStore> store_;
  platform::SystemBrowsing browsing_;
  platform::SystemVolumes volumes_;
  platform::SystemRunRecords run_records_;
  std::unique_ptr<platform::Notifier> notifier_ = platform::MakeDesktopNotifier();
  std::unique_ptr<platform::TerminationSignals> termination_;
  bool termination_asked_ = false;
  bool closing_ = false;
  // Last, so that it goes first: the window holds the services above.
  std::unique_ptr<ui::MainWindow> window_;
};

/// Maps the Windows font names the window asks for onto the Japanese fonts installed here.
void InstallFontSubstitutions();

}  // namespace sorvel::app
