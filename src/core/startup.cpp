#include "core/startup.h"

#include "core/failure.h"

namespace sorvel {

StartResult Main(ProgramState& state, StartupHost& host) {
  StartResult result = StartResult::kFailed;
  Trap(host.Reporter(), u"Sorvel.Main", [&] {
    if (host.AnotherInstanceRuns()) {
      result = StartResult::kAnotherInstance;
      return;
    }
    state.help_file_path = host.HelpFilePath();
    host.LoadIni(state);
    // InitValues comes after the settings so that nothing read can touch slot 0 of the patterns.
    InitValues(state);
    host.ShowMainWindow(state);
    result = StartResult::kWindowShown;
  });
  return result;
}

}  // namespace sorvel
