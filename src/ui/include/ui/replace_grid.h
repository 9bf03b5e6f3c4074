#pragma once

#include <QObject>
#include <array>

#include "core/error_report.h"
#include "core/program_state.h"
#include "ui/twips.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace sorvel::ui {

class NamingInputs;

/// The controls of the replacement table's editor; the window owns them.
struct ReplaceGridWidgets {
  QTableWidget* grid = nullptr;                ///< grd_MSFlex_FileChg
  QLineEdit* before = nullptr;                 ///< txt_grd_Befor
  QLineEdit* after = nullptr;                  ///< txt_grd_After
  QLineEdit* number = nullptr;                 ///< txt_grd_Number, the chosen pair (hidden)
  std::array<QPushButton*, 5> commands{};      ///< cmd_grd_FileChg(0) to (4)
};

/// The replacement table's grid and editor: change, add, delete, up and down, each of which
/// rebuilds the added directory string.
class ReplaceGrid : public QObject {
  Q_OBJECT

 public:
  ReplaceGrid(ProgramState& state, const ReplaceGridWidgets& widgets, NamingInputs& naming,
              ErrorReporter& reporter, const Twips& twips, QObject* parent = nullptr);

  /// Rebuilds the grid from the table.
  void ShowFileChgGrid();

 private:
  void ConnectSignals();
  void RowColChange();
  void Command(int index);
  void ChoosePair(int number);
  void Yield();

  ProgramState& state_;
  ReplaceGridWidgets w_;
  NamingInputs& naming_;
  ErrorReporter& reporter_;
  const Twips& twips_;
  bool edit_running_ = false;
};

}  // namespace sorvel::ui
