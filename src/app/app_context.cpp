#include "app/app_context.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <exception>

#include "core/failure.h"
#include "desktop/app_info.h"
#include "desktop/qt_text.h"
#include "desktop/settings_location.h"
#include "settings/ini_settings_store.h"
#include "ui/main_window.h"
#include "window_file_system.h"

namespace sorvel::app {
namespace {

void ProcessEvents() { QCoreApplication::processEvents(); }

QString LockFailureText(const QString& failure) {
  return QStringLiteral("多重起動を確かめるための%1を作れませんでした。\n%2\n"
                        "多重起動を確かめずに起動します。")
      .arg(platform::SingleInstanceLockName(), failure);
}

}  // namespace

AppContext::AppContext() : AppContext(AppOptions{}) {}

AppContext::AppContext(const AppOptions& options)
    : options_(options),
      shell_(options.shell ? options.shell : std::make_shared<platform::Shell>()),
      file_system_(options.file_system ? options.file_system : WindowFileSystem()),
      errors_(options.help_path.isEmpty() ? platform::HelpFilePath() : options.help_path, *shell_),
      settings_path_(options.settings_path) {}

AppContext::~AppContext() = default;

bool AppContext::AnotherInstanceRuns() {
  if (!options_.single_instance) return false;
  if (!instance_) instance_ = std::make_unique<platform::SingleInstance>();
  // Only another instance ends the start in silence; any other reason is told, and the program runs.
  if (instance_->Failed()) {
    std::fprintf(stderr, "%s\n", LockFailureText(instance_->failure()).toLocal8Bit().constData());
  }
  if (!instance_->AnotherInstanceRuns()) return false;
  // A second start with paths hands them to the window that runs, as a drop on it would.
  if (!options_.initial_paths.isEmpty()) platform::InstanceMailbox::Send(options_.initial_paths);
  return true;
}

std::u16string AppContext::HelpFilePath() {
  const QString path = options_.help_path.isEmpty() ? platform::HelpFilePath() : options_.help_path;
  errors_.SetHelpPath(path);
  return platform::FromQ(path);
}

void AppContext::LoadIni(ProgramState& state) {
  Trap(Reporter(), u"Sorvel.LoadIni", [&] { settings_store().Load(state, ProcessEvents); });
}

void AppContext::SaveIni(const ProgramState& state) {
  Trap(Reporter(), u"Sorvel.SaveIni", [&] { settings_store().Save(state, ProcessEvents); });
}

void AppContext::SetSettingsPath(const QString& path) {
  settings_path_ = path;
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
  const ui::WindowServices services{.reporter = errors_,
                                .shell = *shell_,
                                .file_system = *file_system_,
                                .settings = settings_store(),
                                .browsing = browsing_,
                                .volumes = volumes_,
                                .run_records = run_records_,
                                .notifier = *notifier_};
  window_ = std::make_unique<ui::MainWindow>(state, services);
  errors_.SetParent(window_.get());
  window_->show();
  if (!options_.initial_paths.isEmpty()) window_->OpenPaths(options_.initial_paths);
  // Only the holder of the lock takes the paths of later starts.
  if (instance_ && !instance_->Failed()) {
    mailbox_ = std::make_unique<platform::InstanceMailbox>([this](const QStringList& paths) {
      // Taken when a drop could be: not while a copy run locks the lists or a box is open.
      if (!window_ || window_->copy_running() || QApplication::activeModalWidget() != nullptr) return;
      window_->OpenPaths(paths);
      window_->raise();
      window_->activateWindow();
    });
  }
  if (instance_ && instance_->Failed()) {
    // Not modal: the window is already usable while the box is shown.
    auto* box = new QMessageBox(QMessageBox::Warning, platform::ApplicationInfo().title,
                                LockFailureText(instance_->failure()), QMessageBox::Ok, window_.get());
    box->setObjectName(QStringLiteral("msg_LockFailure"));
    box->setEscapeButton(QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
  }
  if (termination_asked_) QTimer::singleShot(0, window_.get(), [this] { CloseAsTheCloseBoxDoes(); });
}

void AppContext::CloseOnTerminationSignals() {
  try {
    termination_ = std::make_unique<platform::TerminationSignals>();
  } catch (const std::exception& e) {
    // Without them the program still runs; a signal then ends it as it would any program.
    std::fprintf(stderr, "%s\n", e.what());
    return;
  }
  QObject::connect(termination_.get(), &platform::TerminationSignals::Received, [this] {
    termination_asked_ = true;
    CloseAsTheCloseBoxDoes();
  });
}

void AppContext::CloseAsTheCloseBoxDoes() {
  // Later signals find the window closing: the settings are written once.
  if (closing_ || !window_) return;
  closing_ = true;
  while (QWidget* modal = QApplication::activeModalWidget()) {
    if (!modal->close()) break;
  }
  window_->close();
}

void InstallFontSubstitutions() {
  QFont::insertSubstitution(QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"));
  QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
}

}  // namespace sorvel::app
