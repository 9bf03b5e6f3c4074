/*
 * Turns UTF-16 paths into UTF-8 bytes for system calls and refuses any that hold a NUL; the
 * throwing form builds on the optional one.
 */
#include "platform/system_path.h"

#include <cerrno>

#include "core/failure.h"
#include "core/utf.h"

namespace sorvel::platform {

std::optional<std::string> SystemPath(const std::u16string& path) {
  if (path.find(u'\0') != std::u16string::npos) return std::nullopt;
  return ToUtf8(path);
}

std::string SystemPathOrThrow(const std::u16string& path) {
  std::optional<std::string> bytes = SystemPath(path);
  if (!bytes) ThrowErrno(EINVAL, msg::kPathHoldsNul);
  return *std::move(bytes);
}

}  // namespace sorvel::platform
