#pragma once

#include <filesystem>

namespace sorvel::testing {

/// Makes the file hidden as this system hides files: its attribute on Windows; on POSIX its name,
/// which must begin with ".", already hides it.
void HideFile(const std::filesystem::path& path);

}  // namespace sorvel::testing
