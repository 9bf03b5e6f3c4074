#pragma once

// The files of the run log as its writer, reader and undo open them; for this library only.

#include <string>
#include <vector>

#include "system/posix.h"

namespace sorvel::platform {

/// Makes the log folder (mode 0700) where it is missing. Throws std::system_error when it cannot
/// be made, or when it (or the folder holding it) belongs to another user or others may write
/// it: a log there could have been put by someone else.
void MakeOwnLogFolder(const std::string& folder);

/// Throws std::system_error unless `folder` is a folder of this user's that nobody else may write.
void CheckOwnLogFolder(const std::string& folder);

/// Creates the log of a new run, numbered after every log in `names`, with O_EXCL and mode 0600;
/// gives its path and descriptor. Throws std::system_error on failure.
std::string CreateLogFile(const std::string& folder, const std::vector<std::string>& names, Fd& fd);

/// Opens a log for reading (`for_append`: for reading and appending), links not followed, and checks that it
/// is a regular file of this user's. Throws std::system_error otherwise.
Fd OpenOwnLog(const std::string& path, bool for_append);

struct UndoMark;
/// Appends the undo line to a run's log through `fd` (OpenOwnLog for appending), on a line of
/// its own whatever the last one looked like. Throws std::system_error on failure.
void MarkUndone(int fd, const std::string& path, const UndoMark& mark);

}  // namespace sorvel::platform
