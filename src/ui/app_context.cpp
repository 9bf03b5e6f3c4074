/*
 * Ties start-up to the window: it owns the shell, the error report, the settings store and the
 * main window, and lends them to one another by reference. AnotherInstanceRuns has to come before
 * ShowMainWindow, since the object it makes decides whether the window also listens for paths from
 * later starts. Services given in the options take the place of the defaults.
 */
#include "ui/app_context.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFont>

#include "core/failure.h"
#include "platform/file_system.h"
#include "platform/ini_settings_store.h"
#include "platform/qt/app_info.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/settings_location.h"
#include "ui/main_window.h"

namespace sorvel::ui {
namespace {

void ProcessEvents() { QCoreApplication::processEvents(); }

}  // namespace

AppContext::AppContext() : AppContext(AppOptions{}) {}

AppContext::AppContext(const AppOptions& options)
    : options_(options),
      shell_(options.shell ? options.shell : std::make_shared<platform::Shell>()),
      file_system_(options.file_system ? options.file_system
                                       : std::make_shared<platform::PosixFileSystem>()),
      errors_(options.help_path.isEmpty() ? platform::HelpFilePath() : options.help_path, *shell_),
      settings_path_(options.settings_path) {}

AppContext::~AppContext() = default;

bool AppContext::AnotherInstanceRuns() {
  if (!options_.single_instance) return false;
  // Kept as a member, not a local, so that it lives on after this check; ShowMainWindow looks for
  // it.
  if (!instance_) instance_ = std::make_unique<platform::SingleInstance>();
  if (!instance_->AnotherInstanceRuns()) return false;
  // A second start with paths hands them to the window that runs, as a drop on it would.
  if (!options_.initial_paths.isEmpty()) platform::InstanceMailbox::Send(options_.initial_paths);
  return true;
}

std::u16string AppContext::HelpFilePath() {
  const QString path = options_.help_path.isEmpty() ? platform::HelpFilePath() : options_.help_path;
  // The error report and the caller are given the same path.
  errors_.SetHelpPath(path);
  return platform::FromQ(path);
}

void AppContext::LoadIni(ProgramState& state) {
  // The store is fetched inside the trap, so a failure to make it is handled like a failure to
  // load. ProcessEvents is handed along as the callback.
  Trap(Reporter(), u"Sorvel.LoadIni", [&] { settings_store().Load(state, ProcessEvents); });
}

void AppContext::SaveIni(const ProgramState& state) {
  Trap(Reporter(), u"Sorvel.SaveIni", [&] { settings_store().Save(state, ProcessEvents); });
}

void AppContext::SetSettingsPath(const QString& path) {
  settings_path_ = path;
  // Dropping the store makes the next settings_store() call open the new path. References to the
  // old store end here.
  store_.reset();
}

QString AppContext::SettingsPath() const {
  return settings_path_.isEmpty() ? platform::SettingsFilePath() : settings_path_;
}

SettingsStore& AppContext::settings_store() {
  // Made on first use: the settings file's place is known only once the application runs.
  if (!store_) store_ = std::make_unique<platform::IniSettingsStore>(platform::LocalPath(SettingsPath()));
  return *store_;
}

void AppContext::ShowMainWindow(ProgramState& state) {
  const WindowServices services{.reporter = errors_,
                                .shell = *shell_,
                                .file_system = *file_system_,
                                .settings = settings_store()};
  window_ = std::make_unique<MainWindow>(state, services);
  errors_.SetParent(window_.get());
  window_->show();
  if (!options_.initial_paths.isEmpty()) window_->OpenPaths(options_.initial_paths);
  // Without the single-instance check there is no mailbox. Paths that arrive while the window is
  // busy are dropped, not queued.
  if (instance_) {
    mailbox_ = std::make_unique<platform::InstanceMailbox>([this](const QStringList& paths) {
      // Taken when a drop could be: not while a copy run locks the lists or a box is open.
      if (!window_ || window_->copy_running() || QApplication::activeModalWidget() != nullptr) return;
      window_->OpenPaths(paths);
      window_->raise();
      window_->activateWindow();
    });
  }
}

void InstallFontSubstitutions() {
  // Qt turns to a substitute only when the named family is not installed.
  QFont::insertSubstitution(QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"));
  QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
}

}  // namespace sorvel::ui
