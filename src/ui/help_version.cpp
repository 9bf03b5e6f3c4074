#include <exception>

#include "core/failure.h"
#include "platform/qt/app_info.h"
#include "platform/qt/qt_text.h"
#include "ui/app_context.h"
#include "ui/help.h"
#include "ui/main_window.h"
#include "ui/message_box.h"

namespace sorvel::ui {

void MainWindow::HelpClick() {
  Trap(context_.Reporter(), u"frm_Main.mnu_Help_Help_Click", [&] {
    const QString path = platform::ToQ(state_.help_file_path);
    if (path.isEmpty()) {
      MessageBoxText message;
      message.text = QStringLiteral(
          "ﾍﾙﾌﾟの目次を表示できません。 このﾌﾟﾛｼﾞｪｸﾄに関連付けられたﾍﾙﾌﾟが存在しません。");
      message.title = windowTitle();
      message.icon = QMessageBox::Information;
      ShowMessage(this, message);
      return;
    }
    try {
      // The same route as the Help button of every message box.
      OpenHelpFile(this, path);
    } catch (const std::exception& e) {
      MessageBoxText message;
      message.text = QString::fromUtf8(e.what());
      message.title = platform::ApplicationInfo().title;
      ShowMessage(this, message);
    }
  });
}

void MainWindow::VersionClick() {
  Trap(context_.Reporter(), u"frm_Main.mnu_Help_Version_Click", [&] {
    const platform::AppInfo info = platform::ApplicationInfo();
    const QString crlf = QStringLiteral("\r\n");
    MessageBoxText message;
    message.text = QStringLiteral("ProductName : ") + info.product_name + crlf +
                QStringLiteral("Version : %1.%2.%3").arg(info.major).arg(info.minor).arg(info.revision) +
                crlf + crlf + QStringLiteral("CompanyName : ") + info.company_name + crlf +
                QStringLiteral("Copyright : ") + info.legal_copyright + crlf;
    message.title = info.title;
    ShowMessage(this, message);
  });
}

}  // namespace sorvel::ui
