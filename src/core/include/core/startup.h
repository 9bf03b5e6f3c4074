#pragma once

#include <string>

#include "core/error_report.h"
#include "core/program_state.h"

namespace sorvel {

/// What start-up needs from the platform and the window.
class StartupHost {
 public:
  virtual ~StartupHost() = default;
  virtual bool AnotherInstanceRuns() = 0;
  /// The help page beside the executable.
  virtual std::u16string HelpFilePath() = 0;
  /// Reads the settings file into the state; reports its own failures.
  virtual void LoadIni(ProgramState& state) = 0;
  /// Loads the main window from the state and shows it, not modal.
  virtual void ShowMainWindow(ProgramState& state) = 0;
  virtual ErrorReporter& Reporter() = 0;
};

enum class StartResult { kAnotherInstance, kWindowShown, kFailed };

/// Start-up: single instance, help path, settings, InitValues, the window.
StartResult Main(ProgramState& state, StartupHost& host);

}  // namespace sorvel
