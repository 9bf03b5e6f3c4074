#include <QApplication>

#include "core/program_state.h"
#include "core/startup.h"
#include "platform/qt/translations.h"
#include "ui/app_context.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  sorvel::platform::InstallQtTranslations(app);
  sorvel::ui::InstallFontSubstitutions();
  sorvel::ProgramState state;
  sorvel::ui::AppContext context;
  // A session's end, a closed terminal or Ctrl+C closes the window as its close box does.
  context.CloseOnTerminationSignals();
  switch (sorvel::Main(state, context)) {
    case sorvel::StartResult::kAnotherInstance: return 0;
    case sorvel::StartResult::kFailed: return 1;
    case sorvel::StartResult::kWindowShown: break;
  }
  return QApplication::exec();
}
