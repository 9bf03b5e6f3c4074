/*
 * Keeps the destination path in state_.va_str_DirTo in step with the editable box that shows it,
 * and runs the buttons beside the box. Typing or picking goes through TextChange into the state; a
 * button that sets the state calls ShowDestination, whose setEditText comes back through
 * TextChange with the new text. A path is offered to the history only when the box loses focus.
 * The handlers do their work inside Trap, under a source name for the reporter.
 */
#include "ui/destination_row.h"

#include <QComboBox>
#include <QPushButton>
#include <system_error>

#include "core/failure.h"
#include "desktop/qt_text.h"
#include "desktop/shell.h"
#include "engine/history.h"
#include "listing/browsing.h"
#include "ui/folder_list.h"
#include "ui/history_box.h"
#include "ui/source_browser.h"

namespace sorvel::ui {

using platform::FromQ;
using platform::FromQPath;
using platform::ToQ;

DestinationRow::DestinationRow(ProgramState& state, const DestinationRowWidgets& widgets,
                               SourceBrowser& browser, ErrorReporter& reporter,
                               platform::Shell& shell, const platform::Browsing& browsing,
                               QObject* parent)
    : QObject(parent), state_(state), w_(widgets), browser_(browser), reporter_(reporter),
      shell_(shell), browsing_(browsing) {
  ConnectSignals();
}

void DestinationRow::ConnectSignals() {
  connect(w_.dir_to, &QComboBox::editTextChanged, this, [this] { TextChange(); });
  connect(w_.dir_to, &QComboBox::textActivated, this, [this] { TextChange(); });
  OnFocusOut(w_.dir_to, [this] { LostFocus(); });
  connect(w_.copy_dir[0], &QPushButton::clicked, this, [this] { TakeSourceFolder(); });
  connect(w_.copy_dir[1], &QPushButton::clicked, this, [this] { MoveBrowserHere(); });
  connect(w_.open, &QPushButton::clicked, this, [this] { OpenDestination(); });
  connect(w_.select, &QPushButton::clicked, this, [this] { SelectDestination(); });
}

// Runs on each edit, so the state also holds half-typed paths, such as /ho on the way to /home.
// Code that uses the path has to check first that it exists.
void DestinationRow::TextChange() {
  Trap(reporter_, u"frm_Main.cmb_DirTo_Change", [&] {
    state_.va_str_DirTo = FromQ(w_.dir_to->currentText());
  });
}

void DestinationRow::LostFocus() {
  Trap(reporter_, u"frm_Main.cmb_DirTo_LostFocus", [&] {
    const std::u16string text = FromQ(w_.dir_to->currentText());
    const bool exists = browsing_.PathExists(text);
    // When AddHistoryList returns false the box is not refilled, so its items and text stay as
    // they are.
    if (!AddHistoryList(state_.va_ary_DirTo, text, exists)) return;
    // The box keeps its items in text order itself.
    FillHistoryBox(w_.dir_to, state_.va_ary_DirTo.Span(), ToQ(text));
  });
}

void DestinationRow::ShowDestination() { w_.dir_to->setEditText(ToQ(state_.va_str_DirTo)); }

void DestinationRow::TakeSourceFolder() {
  Trap(reporter_, u"frm_Main.cmd_CopyDir_Click", [&] {
    state_.va_str_DirTo = FromQPath(w_.folder->path());
    ShowDestination();
  });
}

// The reverse of TakeSourceFolder, under the same source name: the state is only read, and the
// browser moves.
void DestinationRow::MoveBrowserHere() {
  Trap(reporter_, u"frm_Main.cmd_CopyDir_Click", [&] { browser_.GoTo(ToQ(state_.va_str_DirTo)); });
}

void DestinationRow::OpenDestination() {
  Trap(reporter_, u"frm_Main.cmd_DirTo_Open_Click", [&] {
    // An empty or missing destination is passed over without a message.
    if (state_.va_str_DirTo.empty() || !browsing_.PathExists(state_.va_str_DirTo)) return;
    shell_.Open(ToQ(state_.va_str_DirTo));
  });
}

void DestinationRow::SelectDestination() {
  Trap(reporter_, u"frm_Main.cmd_DirTo_Select_Click", [&] {
    // The dialog opens where the user is likely to pick: the destination, else the source.
    const bool destination_exists = [&] {
      if (state_.va_str_DirTo.empty()) return false;
      // CheckIsFolder answers by throwing: a std::system_error becomes false, so the dialog starts
      // at the source path, while other exceptions go on to Trap.
      try {
        browsing_.CheckIsFolder(state_.va_str_DirTo);
        return true;
      } catch (const std::system_error&) {
        return false;
      }
    }();
    const QString start = ToQ(destination_exists ? state_.va_str_DirTo : state_.va_str_Path);
    const std::u16string chosen = FromQ(shell_.BrowseFolder(w_.window, start));
    // An empty or nonexistent choice leaves the state alone, and ShowDestination then writes the
    // old path back.
    if (!chosen.empty() && browsing_.PathExists(chosen)) state_.va_str_DirTo = chosen;
    ShowDestination();
  });
}

}  // namespace sorvel::ui
