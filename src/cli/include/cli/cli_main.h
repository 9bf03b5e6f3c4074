#pragma once

#include <iostream>

namespace sorvel::cli {

/// Exit statuses: every file copied or passed over as planned; a file failed or the run stopped;
/// a command line that could not be run.
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

/// The whole command: reads the words, runs what they ask and gives the exit status.
int RunCommandLine(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace sorvel::cli
