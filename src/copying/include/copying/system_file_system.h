#pragma once

#include <memory>

#include "engine/file_system.h"

namespace sorvel::platform {

/// The copy run's file operations on the file system of the system built for.
std::unique_ptr<FileSystem> MakeSystemFileSystem();

}  // namespace sorvel::platform
