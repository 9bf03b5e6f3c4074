#include "window_file_system.h"

#include "copying/system_file_system.h"

namespace sorvel::app {

std::shared_ptr<FileSystem> WindowFileSystem() { return platform::MakeSystemFileSystem(); }

}  // namespace sorvel::app
