#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace sorvel::platform {

/// Reads a file to its end through `read(buffer, room)`, which gives the bytes it read (0 at the
/// end) and throws on failure. Throws FileTooLarge for more than `max_bytes`, also for a file that
/// grows while it is read; `what` and `path` name the file. `size_hint` is the size expected.
std::string ReadToEnd(std::size_t size_hint, std::size_t max_bytes, const std::string& what, const std::string& path,
                      const std::function<std::size_t(char* buffer, std::size_t room)>& read);

}  // namespace sorvel::platform
