#include "ui/help.h"

#include "platform/qt/app_info.h"
#include "platform/qt/shell.h"
#include "ui/message_box.h"

namespace sorvel::ui {

void OpenHelpFile(QWidget* parent, const QString& path) {
  if (platform::Shell().Open(path)) return;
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
