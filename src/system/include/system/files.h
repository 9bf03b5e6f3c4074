#pragma once

#include <string>
#include <string_view>

#include "core/messages.h"

namespace sorvel::platform {

/// Throws std::system_error for errno `err`, naming what failed and the path.
[[noreturn]] void FailOn(int err, Message what, const std::string& path);

/// The normal-file rule for the file at `path`, with the reason when it fails.
enum class FileKind {
  kNormal,      ///< a regular file (links followed) that is not hidden
  kHidden,      ///< hidden (by its name on POSIX, by its attribute on Windows), whatever it is
  kMissing,     ///< nothing can be found under the name (a dangling link included)
  kNotRegular,  ///< a folder, a device, a pipe or a socket
};
/// `lookup_error`, when given, takes the system's code of a lookup that failed (0 when none did):
/// errno on POSIX, GetLastError() on Windows. `path` is the system's bytes (UTF-8 on Windows).
FileKind ExamineFile(const std::string& path, int* lookup_error = nullptr);

/// The normal-file rule for the file at `path`; false when nothing can be found there.
inline bool IsNormalFileAt(const std::string& path) { return ExamineFile(path) == FileKind::kNormal; }

/// A fresh hidden name for a temporary file of `stem` (".stem-OWNER-RANDOM.tmp"); OWNER says which
/// process on which machine and boot made it, so that a later process can tell it was left.
std::string TempFileName(std::string_view stem);

/// True when `name` is a temporary name of `stem` whose process no longer runs: made on this
/// machine in an earlier boot, or in this boot by a process that has ended.
bool IsLeftTempFile(std::string_view name, std::string_view stem);

}  // namespace sorvel::platform
