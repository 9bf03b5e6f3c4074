#pragma once

#include <memory>

#include "engine/file_system.h"

namespace sorvel::app {

/// The file system the window's runs copy with, the system's own.
std::shared_ptr<FileSystem> WindowFileSystem();

}  // namespace sorvel::app
