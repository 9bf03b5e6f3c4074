#pragma once

#include <QObject>
#include <array>
#include <functional>
#include <map>
#include <string>

#include "core/error_report.h"
#include "core/option_table.h"
#include "core/program_state.h"

class QAction;
class QMenu;

namespace sorvel::ui {

/// The menu items of the option table's rows, each at its row's index; the window owns them.
using OptionItems = std::array<QAction*, kOptionSwitchCount>;

/// Adds to `menu` a checkable item for each row of the option table that belongs to `which`, in
/// the table's order, named and captioned as its row says, and keeps it at its row's index.
void AddOptionItems(QMenu* menu, SwitchMenu which, OptionItems& items);

/// What turning a switch on or off changes beyond the state, by its item's objectName.
using OptionEffects = std::map<std::string, std::function<void(bool on)>>;

/// Keeps each switch of the state equal to its item's check mark, in the "ツール" and the
/// "オプション" menu alike; Start takes them into its request.
class OptionMenu : public QObject {
  Q_OBJECT

 public:
  /// Checks the items as the state holds the switches. Throws std::invalid_argument for an
  /// effect that names no row.
  OptionMenu(ProgramState& state, const OptionItems& items, OptionEffects effects, ErrorReporter& reporter,
             QObject* parent = nullptr);

  /// Load: what the switches the settings file turned on change in the window, as if they had
  /// been turned on then (the file list lists the folders below).
  void ShowOptions();

 private:
  void ConnectSignals();
  void Effect(const OptionSwitch& row, bool on) const;

  ProgramState& state_;
  OptionItems items_;
  OptionEffects effects_;
  ErrorReporter& reporter_;
};

}  // namespace sorvel::ui
