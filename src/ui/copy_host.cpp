/*
 * Carries a copy run's calls to the window: it turns the event loop, shows boxes, moves the
 * progress bar, and passes the rest on to the window, the browser, the destination row and the
 * error reporter. Each callback tests closed_ first, so after WindowClosed() it returns without
 * touching a widget, and a question is answered with cancel. Events handled inside Yield or a box
 * can change that flag between two callbacks, so it is read afresh each time. Locking the inputs
 * is a free function over the controls.
 */
#include "ui/copy_host.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

#include "platform/qt/app_info.h"
#include "platform/qt/qt_text.h"
#include "ui/destination_row.h"
#include "ui/drive_list.h"
#include "ui/file_list.h"
#include "ui/folder_list.h"
#include "ui/main_window.h"
#include "ui/message_box.h"
#include "ui/source_browser.h"
#include "ui/up_down.h"

namespace sorvel::ui {

void SetCtrlEnabled(const MainControls& c, bool enabled) {
  QWidget* const in_order[] = {
      c.cmb_DirSep,         c.txt_DirName_Head,   c.updn_DirName_Head,   c.txt_DirName_Foot,
      c.updn_DirName_Foot,  c.txt_FileNameLength, c.updn_FileNameLength, c.cmb_AddHead,
      c.cmb_AddFoot,        c.opt_AddPosition[0], c.opt_AddPosition[1],  c.cmd_grd_FileChg[0],
      c.cmd_grd_FileChg[1], c.cmd_grd_FileChg[2], c.cmd_grd_FileChg[3],  c.cmd_grd_FileChg[4],
      c.cmd_CopyDir[0],     c.cmd_CopyDir[1],     c.cmd_DirTo_Open,      c.cmd_DirTo_Select,
      c.cmb_DirTo,          c.drv_Drive_01,       c.dir_Dir_01,          c.cmb_File_01,
      c.fil_File_01};
  for (QWidget* w : in_order) w->setEnabled(enabled);
  if (enabled) {
    c.cmd_Start->show();
    c.cmd_Stop->hide();
  } else {
    c.cmd_Start->hide();
    // A hidden widget keeps its geometry, so Start's can still be read here. Copying it at each
    // lock keeps Stop in place after a resize has moved Start.
    c.cmd_Stop->setGeometry(c.cmd_Start->geometry());
    c.cmd_Stop->show();
    c.cmd_Stop->raise();
  }
}

// All but the help path are kept as references, so those objects must outlive the host.
WindowCopyHost::WindowCopyHost(ProgramState& state, MainWindow& window,
                               const MainControls& controls, SourceBrowser& browser,
                               DestinationRow& destination, ErrorReporter& reporter,
                               platform::Shell& shell, QString help_path)
    : state_(state), window_(window), c_(controls), browser_(browser),
      destination_(destination), reporter_(reporter), shell_(shell),
      help_path_(std::move(help_path)) {}

void WindowCopyHost::Yield(YieldPoint) {
  // Also inside a large file: the window repaints and a Stop click is seen, while the run
  // finishes the file before it stops.
  if (!closed_) QCoreApplication::processEvents();
}

Answer WindowCopyHost::AskQuestion(const std::u16string& text) {
  if (closed_) return Answer::kCancel;
  MessageBoxText message;
  message.text = platform::ToQ(text);
  message.title = platform::ApplicationInfo().title;
  message.icon = QMessageBox::Question;
  message.buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
  message.default_button = QMessageBox::Yes;
  message.help_path = help_path_;
  message.help_shell = &shell_;
  // Only an explicit Yes or No counts; a box dismissed in another way, as with Escape, falls to
  // the default and cancels.
  switch (ShowMessage(&window_, message)) {
    case QMessageBox::Yes: return Answer::kYes;
    case QMessageBox::No: return Answer::kNo;
    default: return Answer::kCancel;
  }
}

void WindowCopyHost::ShowInfo(const std::u16string& text) {
  if (closed_) return;
  MessageBoxText message;
  message.text = platform::ToQ(text);
  message.title = platform::ApplicationInfo().title;
  message.icon = QMessageBox::Information;
  message.buttons = QMessageBox::Ok;
  message.help_path = help_path_;
  message.help_shell = &shell_;
  ShowMessage(&window_, message);
}

void WindowCopyHost::FocusSelect() {
  if (closed_) return;
  c_.cmb_DirTo->setFocus(Qt::OtherFocusReason);
  // The later call decides where the focus ends: on the select button, with the combo box holding
  // it at most in passing.
  c_.cmd_DirTo_Select->setFocus(Qt::OtherFocusReason);
}

void WindowCopyHost::SetProgress(const Progress& progress) {
  if (closed_) return;
  // The bar counts in whole steps; the run's values are whole numbers in practice.
  const auto whole = [](double v) { return static_cast<int>(std::lround(v)); };
  QProgressBar* bar = c_.bar_ProgressBar_01;
  // The range goes first because QProgressBar ignores a value outside its current range. The
  // maximum is held at or above the minimum: min 1 and max 0 give the range 1 to 1.
  bar->setRange(whole(progress.min), std::max(whole(progress.min), whole(progress.max)));
  bar->setValue(whole(progress.value));
}

void WindowCopyHost::SetCtrlEnabled(bool enabled) {
  if (closed_) return;
  // The call goes through the window, not straight to the free function of the same name, which
  // this member hides here.
  window_.SetCtrlEnabled(enabled);
}

void WindowCopyHost::RefreshFileList() {
  if (!closed_) browser_.RefreshFileList();
}

void WindowCopyHost::ShowFileCount() {
  if (!closed_) browser_.ShowFileCount();
}

void WindowCopyHost::EnterDestinationHistory() {
  // After the close the settings are written; the history stays as they recorded it.
  if (!closed_) destination_.LostFocus();
}

void WindowCopyHost::ReportError(const FailureInfo& failure) {
  if (!closed_) reporter_.ShowErrMsg(failure);
}

}  // namespace sorvel::ui
