#include "ui/message_box.h"

#include <QAbstractButton>
#include <QPushButton>

#include "ui/help.h"

namespace sorvel::ui {

QMessageBox::StandardButton ShowMessage(QWidget* parent, const MessageBoxText& message) {
  QMessageBox box(message.icon, message.title, message.text, message.buttons, parent);
  box.setObjectName(QStringLiteral("msg_Box"));
  box.setTextFormat(Qt::PlainText);
  if (message.default_button != QMessageBox::NoButton) box.setDefaultButton(message.default_button);
  if (!message.help_path.isEmpty()) {
    QPushButton* help = box.addButton(QMessageBox::Help);
    // The box's own handler would close it; the help page opens beside it instead.
    QObject::disconnect(help, &QAbstractButton::clicked, nullptr, nullptr);
    const QString path = message.help_path;
    QObject::connect(help, &QAbstractButton::clicked, &box,
                     [&box, path] { OpenHelpFile(&box, path); });
  }
  // Without an escape button Esc does nothing, and quitting is refused while the box is open.
  if (message.buttons & QMessageBox::Cancel) {
    box.setEscapeButton(QMessageBox::Cancel);
  } else if (message.buttons & QMessageBox::Ok) {
    box.setEscapeButton(QMessageBox::Ok);
  } else if (message.buttons & QMessageBox::No) {
    box.setEscapeButton(QMessageBox::No);
  }
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  if (clicked == nullptr) return QMessageBox::Cancel;
  return box.standardButton(clicked);
}

}  // namespace sorvel::ui
