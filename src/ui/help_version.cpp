#include <exception>

#include "core/failure.h"
#include "platform/qt/app_info.h"
#include "platform/qt/qt_text.h"
#include "ui/app_context.h"
#include "ui/main_window.h"
#include "ui/message_box.h"

namespace sorvel::ui {

void MainWindow::HelpClick() {
  Trap(context_.Reporter(), u"frm_Main.mnu_Help_Help_Click", [&] {
    const QString path = platform::ToQ(state_.help_file_path);
    if (path.isEmpty()) {
      MessageSpec spec;
      spec.text = QStringLiteral(
          "ﾍﾙﾌﾟの目次を表示できません。 このﾌﾟﾛｼﾞｪｸﾄに関連付けられたﾍﾙﾌﾟが存在しません。");
      spec.title = windowTitle();
      spec.icon = QMessageBox::Information;
      ShowMessage(this, spec);
      return;
    }
    try {
      context_.shell().Open(path);
    } catch (const std::exception& e) {
      MessageSpec spec;
      spec.text = QString::fromUtf8(e.what());
      spec.title = platform::ApplicationInfo().title;
      ShowMessage(this, spec);
    }
  });
}

void MainWindow::VersionClick() {
  Trap(context_.Reporter(), u"frm_Main.mnu_Help_Version_Click", [&] {
    const platform::AppInfo info = platform::ApplicationInfo();
    const QString crlf = QStringLiteral("\r\n");
    MessageSpec spec;
    spec.text = QStringLiteral("ProductName : ") + info.product_name + crlf +
                QStringLiteral("Version : %1.%2.%3").arg(info.major).arg(info.minor).arg(info.revision) +
                crlf + crlf + QStringLiteral("CompanyName : ") + info.company_name + crlf +
                QStringLiteral("Copyright : ") + info.legal_copyright + crlf;
    spec.title = info.title;
    ShowMessage(this, spec);
  });
}

}  // namespace sorvel::ui
