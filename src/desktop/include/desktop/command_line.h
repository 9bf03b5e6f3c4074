#pragma once

#include <QString>
#include <QStringList>

namespace sorvel::platform {

/// What the command line asks for.
struct CommandLine {
  enum class Action {
    kRun,    ///< open the window, with `paths`
    kPrint,  ///< print `text` on standard output and end with status 0 (--help, --version)
    kFail,   ///< print `text` on standard error and end with status 1 (a wrong argument)
  };
  Action action = Action::kRun;
  QString text;
  /// The paths given, made absolute against the current folder, in their order.
  QStringList paths;
};

/// Reads the arguments, the program's own name first, as the process got them. Needs no
/// application object, so --help and --version work without a display.
CommandLine ParseCommandLine(const QStringList& arguments);

}  // namespace sorvel::platform
