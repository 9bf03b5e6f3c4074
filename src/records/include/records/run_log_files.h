#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "system/posix.h"

namespace sorvel::platform {

/// The folder of the run logs: $XDG_STATE_HOME/Sorvel/runs, else ~/.local/state/Sorvel/runs.
/// Empty when neither variable names a folder.
std::string RunLogFolder();

/// Makes the log folder (mode 0700) where it is missing. Throws std::system_error when it cannot
/// be made, or when it (or the folder holding it) belongs to another user or others may write
/// it: a log there could have been put by someone else.
void MakeOwnLogFolder(const std::string& folder);

/// Throws std::system_error unless `folder` is a folder of this user's that nobody else may write.
void CheckOwnLogFolder(const std::string& folder);

/// The log files of a folder in the order the runs began, oldest first: by the serial number
/// in their names, whatever the clock said; logs of older versions, named by time, come first.
std::vector<std::string> LogNames(const std::string& folder);

/// Creates the log of a new run, numbered after every log in `names`, with O_EXCL and mode 0600;
/// gives its path and descriptor. Throws std::system_error on failure.
std::string CreateLogFile(const std::string& folder, const std::vector<std::string>& names, Fd& fd);

/// Opens a log for reading (`for_append`: for reading and appending), links not followed, and checks that it
/// is a regular file of this user's. Throws std::system_error otherwise.
Fd OpenOwnLog(const std::string& path, bool for_append);

}  // namespace sorvel::platform
