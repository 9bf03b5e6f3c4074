/*
 * Ties the table kOptionSwitches to checkable menu items and to members of the program state.
 * AddOptionItems makes the items and the OptionMenu constructor sets their marks from the state;
 * from then on a toggle writes the state first and then calls the effect registered under the
 * item's object name. ShowOptions runs the effects of switches that are already on, which the
 * constructor does not do.
 */
#include "ui/option_menu.h"

#include <QAction>
#include <QMenu>
#include <QSignalBlocker>
#include <algorithm>
#include <stdexcept>

#include "core/failure.h"

namespace sorvel::ui {

// Slot i belongs to row i of the table whichever menu the row is in; rows of another menu leave
// their slots untouched.
void AddOptionItems(QMenu* menu, SwitchMenu which, OptionItems& items) {
  for (std::size_t i = 0; i < kOptionSwitchCount; ++i) {
    const OptionSwitch& row = kOptionSwitches[i];
    if (row.menu != which) continue;
    QAction* item = menu->addAction(QString::fromUtf16(row.caption));
    item->setObjectName(QLatin1String(row.object_name));
    item->setCheckable(true);
    items[i] = item;
  }
}

OptionMenu::OptionMenu(ProgramState& state, const OptionItems& items, OptionEffects effects,
                       ErrorReporter& reporter, QObject* parent)
    : QObject(parent), state_(state), items_(items), effects_(std::move(effects)), reporter_(reporter) {
  // An effect under an unknown name would never be called, so it is refused with an exception.
  for (const auto& [name, effect] : effects_) {
    if (std::ranges::none_of(kOptionSwitches, [&](const OptionSwitch& row) { return name == row.object_name; })) {
      throw std::invalid_argument("no option switch " + name);
    }
  }
  for (std::size_t i = 0; i < kOptionSwitchCount; ++i) {
    // Blocked so that copying the state into the marks does not count as a toggle.
    const QSignalBlocker quiet(items_[i]);
    items_[i]->setChecked(kOptionSwitches[i].member.in(state_));
  }
  ConnectSignals();
}

void OptionMenu::ConnectSignals() {
  for (std::size_t i = 0; i < kOptionSwitchCount; ++i) {
    const OptionSwitch& row = kOptionSwitches[i];
    const std::u16string source = u"frm_Main." + QString::fromLatin1(row.object_name).toStdU16String() + u"_Click";
    connect(items_[i], &QAction::toggled, this, [this, &row, source](bool on) {
      Trap(reporter_, source, [&] {
        row.member.of(state_) = on;
        Effect(row, on);
      });
    });
  }
}

void OptionMenu::Effect(const OptionSwitch& row, bool on) const {
  if (const auto it = effects_.find(row.object_name); it != effects_.end() && it->second) it->second(on);
}

void OptionMenu::ShowOptions() {
  Trap(reporter_, u"frm_Main.Load", [&] {
    for (const OptionSwitch& row : kOptionSwitches) {
      if (row.member.in(state_)) Effect(row, true);
    }
  });
}

}  // namespace sorvel::ui
