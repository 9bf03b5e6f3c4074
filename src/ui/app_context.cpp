#include "ui/app_context.h"

#include <QCoreApplication>
#include <QFont>

#include "core/failure.h"
#include "core/settings.h"
#include "platform/ini_file.h"
#include "platform/qt/app_info.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/settings_location.h"
#include "ui/main_window.h"

namespace sorvel::ui {

AppContext::AppContext() : AppContext(AppOptions{}) {}

AppContext::AppContext(const AppOptions& options)
    : options_(options),
      errors_(options.help_path.isEmpty() ? platform::HelpFilePath() : options.help_path),
      shell_(options.shell ? options.shell : std::make_shared<platform::Shell>()),
      settings_path_(options.settings_path) {}

AppContext::~AppContext() = default;

bool AppContext::AnotherInstanceRuns() {
  if (!options_.single_instance) return false;
  if (!instance_) instance_ = std::make_unique<platform::SingleInstance>();
  return instance_->AnotherInstanceRuns();
}

std::u16string AppContext::HelpFilePath() {
  const QString path = options_.help_path.isEmpty() ? platform::HelpFilePath() : options_.help_path;
  errors_.SetHelpPath(path);
  return platform::FromQ(path);
}

void AppContext::LoadIni(ProgramState& state) {
  Trap(Reporter(), u"Sorvel.LoadIni", [&] {
    const platform::IniFile ini = platform::IniFile::Load(platform::LocalPath(SettingsPath()));
    sorvel::LoadIni(state, ini, [] { QCoreApplication::processEvents(); });
  });
}

void AppContext::SaveIni(const ProgramState& state) {
  Trap(Reporter(), u"Sorvel.SaveIni", [&] {
    const QString path = SettingsPath();
    platform::MakeSettingsFolder(path);
    // The file is read again so that what it holds beyond the program's keys is kept as it is now.
    platform::SaveSettingsFile(state, platform::LocalPath(path), [] { QCoreApplication::processEvents(); });
  });
}

QString AppContext::SettingsPath() const {
  return settings_path_.isEmpty() ? platform::SettingsFilePath() : settings_path_;
}

void AppContext::ShowMainWindow(ProgramState& state) {
  window_ = std::make_unique<MainWindow>(state, *this);
  errors_.SetParent(window_.get());
  window_->show();
  if (!options_.initial_paths.isEmpty()) window_->OpenPaths(options_.initial_paths);
}

void InstallFontSubstitutions() {
  QFont::insertSubstitution(QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"));
  QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
}

}  // namespace sorvel::ui
