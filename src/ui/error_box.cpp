/*
 * Shows an error in a message box, and shows a failure to do so the same way: the catch block
 * describes the new exception and calls ShowErrMsg again, one level deeper.
 */
#include "ui/error_box.h"

#include "core/failure.h"
#include "desktop/app_info.h"
#include "desktop/qt_text.h"
#include "ui/message_box.h"

namespace sorvel::ui {

void ErrorBox::ShowErrMsg(std::int32_t number, const std::u16string& source,
                          const std::u16string& description, const std::u16string& last_error) {
  // Ends the recursion when showing keeps failing: at kMaxNesting open levels the error is dropped
  // silently.
  if (depth_ >= kMaxNesting) return;
  ++depth_;
  try {
    // Counted before the box opens, so an attempt that then fails counts too.
    ++shown_;
    MessageBoxText message;
    // A path in the description whose names are not UTF-8 is shown as the lists show it.
    message.text = platform::ToDisplayQ(ErrMsgText(number, source, description, last_error));
    message.title = platform::ApplicationInfo().product_name + QStringLiteral(" Error");
    message.icon = QMessageBox::Critical;
    message.buttons = QMessageBox::Ok;
    message.help_path = help_path_;
    message.help_shell = &shell_;
    ShowMessage(parent_, message);
  } catch (...) {
    const FailureInfo f = DescribeCurrentException(u"Sorvel.ShowErrMsg", errno);
    ShowErrMsg(f.number, f.source, f.description, f.last_error);
  }
  --depth_;
}

}  // namespace sorvel::ui
