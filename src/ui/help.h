#pragma once

#include <QString>

namespace sorvel::ui {

/// Opens the help page with the desktop's opener: the Help menu and every Help button.
void OpenHelpFile(const QString& path);

}  // namespace sorvel::ui
