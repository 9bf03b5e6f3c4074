#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sorvel::platform {

/// Reads a whole regular file. A missing file (or a path through a non-folder) gives nothing.
/// Throws std::system_error when the file exists but cannot be read; `what` names the file in
/// the message ("the settings file").
std::optional<std::string> ReadWholeFile(const std::string& path, const std::string& what);

/// Replaces the file with `bytes` atomically: a temporary file in the same folder, fsync, rename,
/// fsync of the folder. A link keeps its link and the file it points to is replaced; the
/// replacement keeps the old file's permissions. On failure the old file is intact, no temporary
/// file is left, and std::system_error is thrown.
void SaveFileAtomically(const std::string& path, std::string_view bytes, const std::string& what);

}  // namespace sorvel::platform
