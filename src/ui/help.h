#pragma once

#include <QString>

namespace sorvel::ui {

/// Opens the help page with the desktop's opener.
void OpenHelpFile(const QString& path);

}  // namespace sorvel::ui
