#include "ui/app_context.h"

#include <QFont>

#include "platform/qt/app_info.h"
#include "platform/qt/qt_text.h"
#include "ui/main_window.h"

namespace sorvel::ui {

AppContext::AppContext() : AppContext(AppOptions{}) {}

AppContext::AppContext(const AppOptions& options)
    : options_(options),
      errors_(options.help_path.isEmpty() ? platform::HelpFilePath() : options.help_path),
      shell_(std::make_unique<platform::Shell>()) {}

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

void AppContext::LoadIni(ProgramState&) {}

void AppContext::SaveIni(const ProgramState&) {}

void AppContext::WriteSettings(const ProgramState& state) {
  ++settings_writes_;
  SaveIni(state);
}

void AppContext::ShowMainWindow(ProgramState& state) {
  window_ = std::make_unique<MainWindow>(state, *this);
  errors_.SetParent(window_.get());
  window_->show();
}

void InstallFontSubstitutions() {
  QFont::insertSubstitution(QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"));
  QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
}

}  // namespace sorvel::ui
