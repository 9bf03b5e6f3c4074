#pragma once

#include <istream>

#include "cli/cli_options.h"
#include "cli/cli_output.h"

namespace sorvel::cli {

/// --runs: the logged runs, oldest first: id, local start time, source, destination, copies and
/// state. Gives the exit status.
int ListRuns(Output& output);

/// --undo: undoes the run named, else the last that can be undone, after asking on a terminal
/// unless --yes; without a terminal and without --yes it refuses. Gives the exit status.
int UndoRun(const CliOptions& options, Output& output, std::istream& in);

}  // namespace sorvel::cli
