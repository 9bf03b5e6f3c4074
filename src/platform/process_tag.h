#pragma once

#include <string>
#include <string_view>

namespace sorvel::platform {

/// A text that names this process among all processes of this machine, for the names of its
/// temporary files: "<host>-<pid>-<start>", the host a hash of the host name in 8 hex digits and
/// the start the process's start time in clock ticks after boot, so that a reused pid differs.
std::string ProcessTag();

/// True only when the tag names a process of this host that has ended: its pid is gone, or is now
/// another process's. A tag of another host, a malformed one, or one that cannot be judged here
/// (no /proc) gives false, so that nothing is taken for left over by mistake.
bool TagOfEndedProcess(std::string_view tag);

}  // namespace sorvel::platform
