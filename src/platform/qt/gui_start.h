#pragma once

#include <QApplication>
#include <memory>

namespace sorvel::platform {

/// The application object of the window. When there is no display to show it on, prints one
/// line saying so on standard error and gives null (or, when the display cannot be reached,
/// ends the process with status 1), where Qt alone would abort.
std::unique_ptr<QApplication> StartGuiApplication(int& argc, char** argv);

}  // namespace sorvel::platform
