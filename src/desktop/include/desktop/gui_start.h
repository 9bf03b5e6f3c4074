#pragma once

#include <memory>

class QApplication;

namespace sorvel::platform {

/// Whether the window could have no display to go to: Qt would use the X11 or Wayland plugin
/// (by `-platform`, QT_QPA_PLATFORM or its default) and neither DISPLAY nor WAYLAND_DISPLAY is set.
bool DisplayMissing(int argc, char** argv);

/// The application object of the window. When there is no display to show it on, prints one
/// line saying so on standard error and gives null; when the window system cannot be started
/// (a display that cannot be reached), ends the process with status 1 after Qt's reasons, where
/// Qt alone would abort.
std::unique_ptr<QApplication> StartGuiApplication(int& argc, char** argv);

}  // namespace sorvel::platform
