#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <exception>
#include <optional>

#include "core/program_state.h"
#include "core/startup.h"
#include "platform/qt/termination_signals.h"
#include "platform/qt/translations.h"
#include "ui/app_context.h"
#include "ui/main_window.h"

namespace {

// A session's end or a terminal's closing ends the program as the close box does: open boxes
// close, then the window, which writes the settings once. Later signals find it closing.
void CloseAsTheCloseBoxDoes(sorvel::ui::AppContext& context, bool& closing) {
  if (closing || !context.window()) return;
  closing = true;
  while (QWidget* modal = QApplication::activeModalWidget()) {
    if (!modal->close()) break;
  }
  context.window()->close();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  sorvel::platform::InstallQtTranslations(app);
  sorvel::ui::InstallFontSubstitutions();
  sorvel::ProgramState state;
  sorvel::ui::AppContext context;
  bool closing = false;
  bool requested = false;
  std::optional<sorvel::platform::TerminationSignals> termination;
  try {
    termination.emplace();
    QObject::connect(&*termination, &sorvel::platform::TerminationSignals::Received, [&] {
      requested = true;
      CloseAsTheCloseBoxDoes(context, closing);
    });
  } catch (const std::exception& e) {
    // Without them the program still runs; a signal then ends it as it would any program.
    std::fprintf(stderr, "%s\n", e.what());
  }
  switch (sorvel::Main(state, context)) {
    case sorvel::StartResult::kAnotherInstance: return 0;
    case sorvel::StartResult::kFailed: return 1;
    case sorvel::StartResult::kWindowShown: break;
  }
  // A signal that came while the settings were read closes the window as soon as it is shown.
  if (requested) QTimer::singleShot(0, [&] { CloseAsTheCloseBoxDoes(context, closing); });
  return QApplication::exec();
}
