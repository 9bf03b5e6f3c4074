/*
 * Answers the Help menu's two commands with the help page or a message box. The constructor
 * connects both actions, and each handler passes its body to Trap as a lambda, with the reporter
 * and a fixed name. The help path is read at each click, so a changed path needs no reconnecting.
 */
#include "ui/help_version.h"

#include <QAction>
#include <QWidget>
#include <exception>

#include "core/failure.h"
#include "desktop/app_info.h"
#include "desktop/qt_text.h"
#include "desktop/shell.h"
#include "ui/message_box.h"

namespace sorvel::ui {

// Copies the widget pointers but holds references to the state, reporter and shell, which must
// outlive this object.
HelpVersion::HelpVersion(const ProgramState& state, const HelpVersionWidgets& widgets,
                         ErrorReporter& reporter, platform::Shell& shell, QObject* parent)
    : QObject(parent), state_(state), w_(widgets), reporter_(reporter), shell_(shell) {
  ConnectSignals();
}

void HelpVersion::ConnectSignals() {
  connect(w_.help, &QAction::triggered, this, [this] { HelpClick(); });
  connect(w_.version, &QAction::triggered, this, [this] { VersionClick(); });
}

void HelpVersion::HelpClick() {
  Trap(reporter_, u"frm_Main.mnu_Help_Help_Click", [&] {
    const QString path = platform::ToQ(state_.help_file_path);
    if (path.isEmpty()) {
      MessageBoxText message;
      message.text = QStringLiteral(
          "ﾍﾙﾌﾟの目次を表示できません。 このﾌﾟﾛｼﾞｪｸﾄに関連付けられたﾍﾙﾌﾟが存在しません。");
      message.title = w_.window->windowTitle();
      message.icon = QMessageBox::Information;
      ShowMessage(w_.window, message);
      return;
    }
    // A std::exception ends here as a box with its text, read as UTF-8; anything else thrown
    // leaves the lambda.
    try {
      // The same route as the Help button of every message box.
      OpenHelpFile(w_.window, shell_, path);
    } catch (const std::exception& e) {
      MessageBoxText message;
      message.text = QString::fromUtf8(e.what());
      message.title = platform::ApplicationInfo().title;
      ShowMessage(w_.window, message);
    }
  });
}

void HelpVersion::VersionClick() {
  Trap(reporter_, u"frm_Main.mnu_Help_Version_Click", [&] {
    const platform::AppInfo info = platform::ApplicationInfo();
    const QString crlf = QStringLiteral("\r\n");
    MessageBoxText message;
    // arg() binds before +, so it fills the version literal alone: 1, 2 and 3 give "Version :
    // 1.2.3", and a "%1" in the product name stays untouched.
    message.text = QStringLiteral("ProductName : ") + info.product_name + crlf +
                QStringLiteral("Version : %1.%2.%3").arg(info.major).arg(info.minor).arg(info.revision) +
                crlf + crlf + QStringLiteral("CompanyName : ") + info.company_name + crlf +
                QStringLiteral("Copyright : ") + info.legal_copyright + crlf;
    message.title = info.title;
    ShowMessage(w_.window, message);
  });
}

}  // namespace sorvel::ui
