#include "ui/message_box.h"

#include <QAbstractButton>
#include <QPushButton>

#include "desktop/app_info.h"
#include "desktop/shell.h"

namespace sorvel::ui {

QMessageBox::StandardButton ShowMessage(QWidget* parent, const MessageBoxText& message) {
  QMessageBox box(message.icon, message.title, message.text, message.buttons, parent);
  box.setObjectName(QStringLiteral("msg_Box"));
  box.setTextFormat(Qt::PlainText);
  if (message.default_button != QMessageBox::NoButton) box.setDefaultButton(message.default_button);
  if (!message.help_path.isEmpty() && message.help_shell != nullptr) {
    QPushButton* help = box.addButton(QMessageBox::Help);
    // The box's own handler would close it; the help page opens beside it instead.
    QObject::disconnect(help, &QAbstractButton::clicked, nullptr, nullptr);
    QObject::connect(help, &QAbstractButton::clicked, &box,
                     [&box, path = message.help_path, shell = message.help_shell] {
                       OpenHelpFile(&box, *shell, path);
                     });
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

void OpenHelpFile(QWidget* parent, platform::Shell& shell, const QString& path) {
  if (shell.Open(path)) return;
  // Without an opener (no xdg-open, no browser) the page would otherwise fail to show silently.
  MessageBoxText message;
  message.text = QStringLiteral("ﾍﾙﾌﾟを表示できません。 ﾍﾙﾌﾟのﾍﾟｰｼﾞを開くﾌﾟﾛｸﾞﾗﾑが見つかりません。\r\n"
                                "ﾍﾙﾌﾟのﾍﾟｰｼﾞ : ") +
                 path;
  message.title = platform::ApplicationInfo().title;
  message.icon = QMessageBox::Information;
  ShowMessage(parent, message);
}

}  // namespace sorvel::ui
