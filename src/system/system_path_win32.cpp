#include "system/system_path.h"

#include <cerrno>

#include "core/failure.h"
#include "core/utf.h"
#include "system/win32.h"

namespace sorvel::platform {

// Windows names are UTF-16 already: the system libraries hold them as UTF-8, and a lone surrogate,
// which no byte escape stands for here, is written as U+FFFD.
std::u16string TextOfSystemBytes(std::string_view bytes) { return FromUtf8(bytes); }

std::string SystemBytes(std::u16string_view text) { return ToUtf8(text); }

std::u16string DisplayText(std::u16string_view text) { return std::u16string(text); }

std::optional<std::string> SystemPath(const std::u16string& path) {
  if (path.find(u'\0') != std::u16string::npos) return std::nullopt;
  return SystemBytes(path);
}

std::filesystem::path FileSystemPath(const std::string& bytes) { return std::filesystem::path(Wide(FromUtf8(bytes))); }

std::string SystemPathOrThrow(const std::u16string& path) {
  std::optional<std::string> bytes = SystemPath(path);
  if (!bytes) ThrowErrno(EINVAL, msg::kPathHoldsNul);
  return *std::move(bytes);
}

}  // namespace sorvel::platform
