#include "window_file_system.h"

#include <QCoreApplication>

#include "copying/posix_file_system.h"

namespace sorvel::app {

std::shared_ptr<FileSystem> WindowFileSystem() {
  // The flush at the end of a run lets the window repaint meanwhile.
  auto fs = std::make_shared<platform::PosixFileSystem>();
  fs->SetFlushPause([] { QCoreApplication::processEvents(); });
  return fs;
}

}  // namespace sorvel::app
