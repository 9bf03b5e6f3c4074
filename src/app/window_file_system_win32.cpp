#include "window_file_system.h"

#include <QCoreApplication>

#include "copying/file_system_win32.h"

namespace sorvel::app {

std::shared_ptr<FileSystem> WindowFileSystem() {
  // The flush at the end of a run lets the window repaint meanwhile.
  auto fs = std::make_shared<platform::Win32FileSystem>();
  fs->SetFlushPause([] { QCoreApplication::processEvents(); });
  return fs;
}

}  // namespace sorvel::app
