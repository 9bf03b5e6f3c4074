#include "read_to_end.h"

#include <algorithm>
#include <limits>

#include "system/atomic_file.h"

namespace sorvel::platform {

std::string ReadToEnd(std::size_t size_hint, std::size_t max_bytes, const std::string& what, const std::string& path,
                      const std::function<std::size_t(char* buffer, std::size_t room)>& read) {
  // One byte more than the limit is room enough to see that a file is above it.
  const std::size_t room = max_bytes < std::numeric_limits<std::size_t>::max() ? max_bytes + 1 : max_bytes;
  std::string bytes;
  bytes.resize(std::min(size_hint, max_bytes) + 1);
  std::size_t used = 0;
  for (;;) {
    if (used == bytes.size()) {
      if (used > max_bytes) throw FileTooLarge(used, what, path);
      bytes.resize(std::min(bytes.size() * 2, room));
    }
    const std::size_t n = read(bytes.data() + used, bytes.size() - used);
    if (n == 0) break;
    used += n;
  }
  if (used > max_bytes) throw FileTooLarge(used, what, path);
  bytes.resize(used);
  return bytes;
}

}  // namespace sorvel::platform
