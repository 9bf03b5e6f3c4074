#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <memory>
#include <optional>

#include "app/app_context.h"
#include "core/program_state.h"
#include "core/startup.h"
#include "desktop/app_info.h"
#include "desktop/command_line.h"
#include "desktop/gui_start.h"
#include "desktop/parent_console.h"
#include "desktop/qt_text.h"
#include "desktop/translations.h"

namespace {

using sorvel::platform::CommandLine;
using sorvel::platform::ParseCommandLine;

// The command line's verdict, as main returns it; nothing when the window is to open.
std::optional<int> Finish(const CommandLine& command) {
  if (command.action == CommandLine::Action::kRun) return std::nullopt;
  const bool printed = command.action == CommandLine::Action::kPrint;
  sorvel::platform::PrintToStartingConsole();
  std::fputs(command.text.toLocal8Bit().constData(), printed ? stdout : stderr);
  return printed ? 0 : 1;
}

// With the bytes they hold: a file name that is not UTF-8 still names its file.
QStringList Arguments(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << sorvel::platform::ToQ(sorvel::platform::TextOfSystemBytes(argv[i]));
  return arguments;
}

QIcon ApplicationIcon() {
  QIcon icon;
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    icon.addFile(QStringLiteral(":/icons/%1x%1/apps/sorvel.png").arg(size), QSize(size, size));
  }
  return icon;
}

}  // namespace

int main(int argc, char** argv) {
  // --help and --version answer before any display is needed, and so does a wrong argument when
  // there is no display (with one, Qt first takes its own arguments out).
  if (const CommandLine early = ParseCommandLine(Arguments(argc, argv));
      early.action == CommandLine::Action::kPrint ||
      (early.action == CommandLine::Action::kFail && sorvel::platform::DisplayMissing(argc, argv))) {
    return *Finish(early);
  }
  // Named so however the program is started: the window class, the configuration folder.
  QCoreApplication::setApplicationName(sorvel::platform::ApplicationInfo().product_name);
  QGuiApplication::setDesktopFileName(QStringLiteral(SORVEL_APP_ID));
  const std::unique_ptr<QApplication> app = sorvel::platform::StartGuiApplication(argc, argv);
  if (!app) return 1;
  sorvel::platform::InstallQtTranslations(*app);
  // Read again without the arguments Qt took for itself (-platform, -style and the like): Qt
  // takes them out of argv too, and its own list has lost the bytes of names that are not UTF-8.
  const CommandLine command = ParseCommandLine(Arguments(argc, argv));
  if (const std::optional<int> status = Finish(command)) return *status;
  QApplication::setWindowIcon(ApplicationIcon());

  sorvel::app::InstallFontSubstitutions();
  sorvel::ProgramState state;
  sorvel::app::AppOptions options;
  options.initial_paths = command.paths;
  sorvel::app::AppContext context(options);
  // A session's end, a closed terminal or Ctrl+C closes the window as its close box does.
  context.CloseOnTerminationSignals();
  switch (sorvel::Main(state, context)) {
    case sorvel::StartResult::kAnotherInstance: return 0;
    case sorvel::StartResult::kFailed: return 1;
    case sorvel::StartResult::kWindowShown: break;
  }
  return QApplication::exec();
}
