#include "ui/option_menu.h"

#include <QAction>
#include <QSignalBlocker>

#include "core/failure.h"

namespace sorvel::ui {

OptionMenu::OptionMenu(ProgramState& state, const OptionMenuWidgets& widgets, const OptionMenuHooks& hooks,
                       ErrorReporter& reporter, QObject* parent)
    : QObject(parent), state_(state), w_(widgets), hooks_(hooks), reporter_(reporter) {
  ConnectSignals();
}

void OptionMenu::ConnectSignals() {
  connect(w_.sub_folders, &QAction::toggled, this, [this](bool on) {
    state_.options.sub_folders = on;
    if (hooks_.include_sub_folders) hooks_.include_sub_folders(on);
  });
  connect(w_.verify, &QAction::toggled, this, [this](bool on) {
    Trap(reporter_, u"frm_Main.mnu_Option_Verify_Click", [&] { state_.options.verify = on; });
  });
  connect(w_.skip_same, &QAction::toggled, this, [this](bool on) {
    Trap(reporter_, u"frm_Main.mnu_Option_SkipSame_Click", [&] { state_.options.skip_same = on; });
  });
  connect(w_.file_progress, &QAction::toggled, this, [this](bool on) {
    Trap(reporter_, u"frm_Main.mnu_Option_FileProgress_Click", [&] { state_.options.file_progress = on; });
  });
}

void OptionMenu::ShowOptions() {
  Trap(reporter_, u"frm_Main.Load", [&] {
    for (const auto& [item, on] : {std::pair{w_.sub_folders, state_.options.sub_folders},
                                   std::pair{w_.verify, state_.options.verify},
                                   std::pair{w_.skip_same, state_.options.skip_same},
                                   std::pair{w_.file_progress, state_.options.file_progress}}) {
      const QSignalBlocker quiet(item);
      item->setChecked(on);
    }
    if (state_.options.sub_folders && hooks_.include_sub_folders) hooks_.include_sub_folders(true);
  });
}

}  // namespace sorvel::ui
