#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "core/failure.h"
#include "engine/add_dir_str.h"
#include "engine/history.h"
#include "platform/path.h"
#include "platform/qt/qt_text.h"
#include "ui/app_context.h"
#include "ui/history_box.h"
#include "ui/main_window.h"

namespace sorvel::ui {

using platform::FromQ;
using platform::ToQ;

void MainWindow::MakeAddDirStr() {
  Trap(context_.Reporter(), u"frm_Main.MakeAddDirStr", [&] {
    c_.txt_OrgDirStr->setPlainText(ToQ(state_.va_str_Path));
    state_.va_str_AddDirStr.clear();
    AddDirInputs in;
    in.path = state_.va_str_Path;
    in.table = state_.va_ary_FileChg;
    in.head_count = FromQ(c_.txt_DirName_Head->text());
    in.foot_count = FromQ(c_.txt_DirName_Foot->text());
    in.max_length = FromQ(c_.txt_FileNameLength->text());
    in.separator = FromQ(c_.cmb_DirSep->currentText());
    in.add_head = FromQ(c_.cmb_AddHead->currentText());
    in.add_foot = FromQ(c_.cmb_AddFoot->currentText());
    in.delimiter = platform::PathSeparator();
    state_.va_str_AddDirStr = ::sorvel::MakeAddDirStr(in);
    c_.txt_AddDirStr->setPlainText(ToQ(state_.va_str_AddDirStr));
  });
}

QComboBox* MainWindow::Box(NamingBox which) const {
  switch (which) {
    case NamingBox::kDirSep: return c_.cmb_DirSep;
    case NamingBox::kAddHead: return c_.cmb_AddHead;
    case NamingBox::kAddFoot: return c_.cmb_AddFoot;
  }
  return nullptr;
}

void MainWindow::NamingBoxChange(NamingBox which) {
  Trap(context_.Reporter(), u"frm_Main.NamingBox_Change", [&] {
    MakeAddDirStr();
    const std::u16string text = FromQ(Box(which)->currentText());
    switch (which) {
      case NamingBox::kDirSep: state_.va_str_DirSep = text; break;
      case NamingBox::kAddHead: state_.va_str_AddHead = text; break;
      case NamingBox::kAddFoot: state_.va_str_AddFoot = text; break;
    }
  });
}

void MainWindow::NamingBoxLostFocus(NamingBox which) {
  Trap(context_.Reporter(), u"frm_Main.NamingBox_LostFocus", [&] {
    QComboBox* box = Box(which);
    const QString text = box->currentText();
    SlotList<1, 32>& list = which == NamingBox::kDirSep    ? state_.va_ary_DirSep
                            : which == NamingBox::kAddHead ? state_.va_ary_AddHead
                                                           : state_.va_ary_AddFoot;
    if (AddHistoryList(list, FromQ(text), true)) FillHistoryBox(box, list.Span(), text);
  });
}

void MainWindow::NumberBoxChange() {
  Trap(context_.Reporter(), u"frm_Main.NumberBox_Change", [&] { MakeAddDirStr(); });
}

}  // namespace sorvel::ui
