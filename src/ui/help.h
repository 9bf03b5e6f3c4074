#pragma once

#include <QString>

class QWidget;

namespace sorvel::ui {

/// Opens the help page with the desktop's opener: the Help menu and every Help button. When no
/// program can open it, a message over `parent` says so and where the page lies.
void OpenHelpFile(QWidget* parent, const QString& path);

}  // namespace sorvel::ui
