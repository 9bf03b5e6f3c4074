/*
 * Turns the naming controls into the added directory string and keeps the program state in step
 * with them. Each edit in a name or number box rebuilds the string at once through MakeAddDirStr.
 * A name box also stores its text in the state, but offers it to its history only on losing the
 * focus, so half-typed texts stay out of the list.
 */
#include "ui/naming_inputs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "core/failure.h"
#include "desktop/qt_text.h"
#include "engine/add_dir_str.h"
#include "engine/history.h"
#include "system/path.h"
#include "ui/history_box.h"
#include "ui/key_filters.h"

namespace sorvel::ui {

using platform::FromQ;

NamingInputs::NamingInputs(ProgramState& state, const NamingInputsWidgets& widgets,
                           ErrorReporter& reporter, QObject* parent)
    : QObject(parent), state_(state), w_(widgets), reporter_(reporter) {
  ConnectSignals();
}

void NamingInputs::ConnectSignals() {
  for (Box which : {Box::kDirSep, Box::kAddHead, Box::kAddFoot}) {
    QComboBox* box = Widget(which);
    // editTextChanged covers typing and texts set by code; activated also comes when the user
    // picks the item already shown. A pick that changes the text runs BoxChange twice, with the
    // same result.
    connect(box, &QComboBox::editTextChanged, this, [this, which] { BoxChange(which); });
    connect(box, &QComboBox::activated, this, [this, which] { BoxChange(which); });
    // The filter gets the address of the state's string, so the state has to outlive it.
    InstallNameCharFilter(box, &state_.va_str_NgChar);
    OnFocusOut(box, [this, which] { BoxLostFocus(which); });
  }
  for (QLineEdit* number : {w_.head_count, w_.foot_count, w_.max_length}) {
    connect(number, &QLineEdit::textChanged, this, [this] { NumberBoxChange(); });
    InstallDigitFilter(number);
  }
}

void NamingInputs::MakeAddDirStr() {
  Trap(reporter_, u"frm_Main.MakeAddDirStr", [&] {
    // Both texts are for the eye: a name that is not UTF-8 is shown decoded, the state keeps it.
    w_.org_dir_str->setPlainText(platform::ToDisplayQ(state_.va_str_Path));
    // Cleared first, so that a failure in the next line leaves an empty string and not that of the
    // previous inputs.
    state_.va_str_AddDirStr.clear();
    // The leading :: selects the engine's free function; the bare name would find this method.
    state_.va_str_AddDirStr = ::sorvel::MakeAddDirStr(Inputs());
    w_.add_dir_str->setPlainText(platform::ToDisplayQ(state_.va_str_AddDirStr));
  });
}

// Reads the boxes and not their copies in the state, which is why BoxChange can rebuild the string
// before it stores the new text.
AddDirInputs NamingInputs::Inputs() const {
  AddDirInputs in;
  in.path = state_.va_str_Path;
  in.table = state_.va_ary_FileChg;
  in.head_count = FromQ(w_.head_count->text());
  in.foot_count = FromQ(w_.foot_count->text());
  in.max_length = FromQ(w_.max_length->text());
  in.separator = FromQ(w_.dir_sep->currentText());
  in.add_head = FromQ(w_.add_head->currentText());
  in.add_foot = FromQ(w_.add_foot->currentText());
  in.delimiter = platform::PathSeparator();
  return in;
}

QComboBox* NamingInputs::Widget(Box which) const {
  switch (which) {
    case Box::kDirSep: return w_.dir_sep;
    case Box::kAddHead: return w_.add_head;
    case Box::kAddFoot: return w_.add_foot;
  }
  return nullptr;
}

void NamingInputs::BoxChange(Box which) {
  Trap(reporter_, u"frm_Main.NamingBox_Change", [&] {
    MakeAddDirStr();
    const std::u16string text = FromQ(Widget(which)->currentText());
    switch (which) {
      case Box::kDirSep: state_.va_str_DirSep = text; break;
      case Box::kAddHead: state_.va_str_AddHead = text; break;
      case Box::kAddFoot: state_.va_str_AddFoot = text; break;
    }
  });
}

void NamingInputs::BoxLostFocus(Box which) {
  Trap(reporter_, u"frm_Main.NamingBox_LostFocus", [&] {
    QComboBox* box = Widget(which);
    // Taken before the refill, which gets it as the text belonging to the new list.
    const QString text = box->currentText();
    SlotList<1, 32>& list = which == Box::kDirSep    ? state_.va_ary_DirSep
                            : which == Box::kAddHead ? state_.va_ary_AddHead
                                                     : state_.va_ary_AddFoot;
    if (AddHistoryList(list, FromQ(text), true)) FillHistoryBox(box, list.Span(), text);
  });
}

void NamingInputs::NumberBoxChange() {
  Trap(reporter_, u"frm_Main.NumberBox_Change", [&] { MakeAddDirStr(); });
}

}  // namespace sorvel::ui
