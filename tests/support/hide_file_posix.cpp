/*
 * Only checks that the name begins with a dot, and throws otherwise.
 */
#include "support/hide_file.h"

#include <stdexcept>

namespace sorvel::testing {

void HideFile(const std::filesystem::path& path) {
  if (!path.filename().string().starts_with('.')) throw std::invalid_argument("only a name with a dot hides here");
}

}  // namespace sorvel::testing
