#include "ui/app_context.h"

#include <QFont>

#include "platform/qt/app_info.h"
#include "platform/qt/qt_text.h"
#include "ui/main_window.h"

namespace sorvel::ui {

AppContext::AppContext()
    : errors_(platform::HelpFilePath()), shell_(std::make_unique<platform::Shell>()) {}

AppContext::~AppContext() = default;

bool AppContext::AnotherInstanceRuns() {
  if (!instance_) instance_ = std::make_unique<platform::SingleInstance>();
  return instance_->AnotherInstanceRuns();
}

std::u16string AppContext::HelpFilePath() {
  const QString path = platform::HelpFilePath();
  errors_.SetHelpPath(path);
  return platform::FromQ(path);
}

void AppContext::LoadIni(ProgramState&) {}

void AppContext::SaveIni(const ProgramState&) {}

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
