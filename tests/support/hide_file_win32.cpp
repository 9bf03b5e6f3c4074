/*
 * Adds the hidden attribute while keeping the others, or throws.
 */
#include "support/hide_file.h"

#include <windows.h>

#include <stdexcept>

namespace sorvel::testing {

void HideFile(const std::filesystem::path& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  // The first test keeps the error value from being written back as attributes.
  if (attributes == INVALID_FILE_ATTRIBUTES || !::SetFileAttributesW(path.c_str(), attributes | FILE_ATTRIBUTE_HIDDEN)) {
    throw std::runtime_error("cannot hide " + path.string());
  }
}

}  // namespace sorvel::testing
