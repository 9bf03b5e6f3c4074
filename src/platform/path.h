#pragma once

#include <string>

namespace sorvel::platform {

/// The path separator of this platform, which also splits a path into its components.
std::u16string PathSeparator();

}  // namespace sorvel::platform
