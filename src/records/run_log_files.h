#pragma once

// The names of the run logs and how a new one is made; for this library only.

#include <memory>
#include <string>
#include <vector>

#include "records/record_files.h"

namespace sorvel::platform {

/// Creates the log of a new run in `folder`, numbered after every log in `names`; gives its path
/// and the file, open for appending. Throws std::system_error on failure.
std::unique_ptr<LogFile> CreateLogFile(RecordFiles& files, const std::string& folder,
                                       const std::vector<std::string>& names, std::string& path);

struct UndoMark;
/// Appends the undo line to a run's log, on a line of its own whatever the last one looked like.
/// Throws std::system_error on failure.
void MarkUndone(LogFile& log, const UndoMark& mark);

}  // namespace sorvel::platform
