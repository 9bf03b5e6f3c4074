#pragma once

#include <QMessageBox>
#include <QString>

namespace sorvel::platform {
class Shell;
}

namespace sorvel::ui {

/// One message box as the program shows them: a Help button (when a help path is given) opens the
/// help page and leaves the box open, and Esc always closes the box.
struct MessageBoxText {
  QString text;
  QString title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons = QMessageBox::Ok;
  QMessageBox::StandardButton default_button = QMessageBox::NoButton;
  QString help_path;                     ///< empty: no Help button
  platform::Shell* help_shell = nullptr;  ///< opens the help page; none: no Help button
};

/// Shows the box modally and gives the button pressed (the escape button when closed otherwise).
QMessageBox::StandardButton ShowMessage(QWidget* parent, const MessageBoxText& message);

/// Opens the help page through `shell`: the Help menu and every Help button. When no program can
/// open it, a message over `parent` says so and where the page lies.
void OpenHelpFile(QWidget* parent, platform::Shell& shell, const QString& path);

}  // namespace sorvel::ui
