#pragma once

#include <memory>

#include "engine/copy_run.h"

namespace sorvel::platform {

/// The copy run's file operations on the real file system.
std::unique_ptr<FileSystem> MakeFileSystem();

}  // namespace sorvel::platform
