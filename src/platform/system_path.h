#pragma once

#include <optional>
#include <string>

namespace sorvel::platform {

/// The path's bytes for a system call, or nothing when it holds U+0000: the call would stop at that
/// character and look at a shorter path than the one given (a dropped "file:///a%00b" is "/a").
std::optional<std::string> SystemPath(const std::u16string& path);

/// The same, throwing EINVAL for a path that holds U+0000.
std::string SystemPathOrThrow(const std::u16string& path);

}  // namespace sorvel::platform
