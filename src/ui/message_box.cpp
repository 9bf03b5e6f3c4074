#include "ui/message_box.h"

#include <QAbstractButton>
#include <QPushButton>

#include "ui/help.h"

namespace sorvel::ui {

QMessageBox::StandardButton ShowMessage(QWidget* parent, const MessageSpec& spec) {
  QMessageBox box(spec.icon, spec.title, spec.text, spec.buttons, parent);
  box.setObjectName(QStringLiteral("msg_Box"));
  box.setTextFormat(Qt::PlainText);
  if (spec.default_button != QMessageBox::NoButton) box.setDefaultButton(spec.default_button);
  if (!spec.help_path.isEmpty()) {
    QPushButton* help = box.addButton(QMessageBox::Help);
    // The box's own handler would close it; the help page opens beside it instead.
    QObject::disconnect(help, &QAbstractButton::clicked, nullptr, nullptr);
    const QString path = spec.help_path;
    QObject::connect(help, &QAbstractButton::clicked, &box, [path] { OpenHelpFile(path); });
  }
  // Without an escape button Esc does nothing, and quitting is refused while the box is open.
  if (spec.buttons & QMessageBox::Cancel) {
    box.setEscapeButton(QMessageBox::Cancel);
  } else if (spec.buttons & QMessageBox::Ok) {
    box.setEscapeButton(QMessageBox::Ok);
  } else if (spec.buttons & QMessageBox::No) {
    box.setEscapeButton(QMessageBox::No);
  }
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  if (clicked == nullptr) return QMessageBox::Cancel;
  return box.standardButton(clicked);
}

}  // namespace sorvel::ui
