#include "ui/replace_grid.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>

#include "core/failure.h"
#include "desktop/qt_text.h"
#include "engine/replace_table.h"
#include "engine/text.h"
#include "ui/key_filters.h"
#include "ui/naming_inputs.h"

namespace sorvel::ui {

using platform::FromQ;
using platform::ToQ;

namespace {

constexpr int kEmptyGridRows = 2;

void SetCell(QTableWidget* grid, int row, int column, const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  grid->setItem(row, column, item);
}

// Column 0 of a grid row as a pair number, or nothing when it does not read as one.
std::optional<double> RowNumber(const QTableWidget* grid, int row) {
  if (row < 0 || row >= grid->rowCount()) return std::nullopt;
  const QTableWidgetItem* item = grid->item(row, 0);
  if (item == nullptr) return std::nullopt;
  return ReadAsNumber(FromQ(item->text()));
}

}  // namespace

ReplaceGrid::ReplaceGrid(ProgramState& state, const ReplaceGridWidgets& widgets,
                         NamingInputs& naming, ErrorReporter& reporter, const Twips& twips,
                         QObject* parent)
    : QObject(parent), state_(state), w_(widgets), naming_(naming), reporter_(reporter),
      twips_(twips) {
  ConnectSignals();
}

void ReplaceGrid::ConnectSignals() {
  for (int i = 0; i < static_cast<int>(w_.commands.size()); ++i) {
    connect(w_.commands[static_cast<std::size_t>(i)], &QPushButton::clicked, this,
            [this, i] { Command(i); });
  }
  connect(w_.grid, &QTableWidget::currentCellChanged, this, [this] { RowColChange(); });
  // The after box refuses the name characters; the before box takes anything.
  InstallNameCharFilter(w_.after, &state_.va_str_NgChar);
}

void ReplaceGrid::Yield() {
  // Repaints only: a click waits until the edit has written the table and chosen its pair.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ReplaceGrid::ShowFileChgGrid() {
  QTableWidget* grid = w_.grid;
  Trap(reporter_, u"frm_Main.ShowFileChgGrid", [&] {
    // Drawing stays off for the whole rebuild and comes back on even when it fails.
    struct RedrawOff {
      QTableWidget* grid;
      explicit RedrawOff(QTableWidget* g) : grid(g) { grid->setUpdatesEnabled(false); }
      ~RedrawOff() { grid->setUpdatesEnabled(true); }
    } redraw_off(grid);
    grid->clear();
    grid->setRowCount(0);
    grid->setColumnCount(3);
    grid->setHorizontalHeaderLabels({QString(), QStringLiteral("元"), QStringLiteral("後")});
    grid->setRowCount(kEmptyGridRows);
    grid->setColumnHidden(0, true);
    grid->setColumnWidth(1, twips_.ToPxX(1500));
    grid->setColumnWidth(2, twips_.ToPxX(1500));
    const std::vector<FileChgRow> rows = FileChgRows(state_.va_ary_FileChg);
    if (!rows.empty()) grid->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
      const FileChgRow& row = rows[static_cast<std::size_t>(r)];
      SetCell(grid, r, 0, QString::number(row.number));
      SetCell(grid, r, 1, ToQ(row.before));
      SetCell(grid, r, 2, ToQ(row.after));
    }
    Yield();
  });
}

void ReplaceGrid::RowColChange() {
  Trap(reporter_, u"frm_Main.grd_MSFlex_FileChg_RowColChange", [&] {
    const auto value = RowNumber(w_.grid, w_.grid->currentRow());
    if (!value) return;
    const auto m = static_cast<long long>(*value);
    if (m < 1 || m > FileChgTable::kPairs) return;
    const FileChgPair& pair = state_.va_ary_FileChg(static_cast<int>(m));
    w_.number->setText(QString::number(m));
    w_.before->setText(ToQ(pair.before));
    w_.after->setText(ToQ(pair.after));
  });
}

void ReplaceGrid::ChoosePair(int number) {
  QTableWidget* grid = w_.grid;
  for (int row = 0; row < grid->rowCount(); ++row) {
    const auto value = RowNumber(grid, row);
    if (!value || *value != number) continue;
    grid->setCurrentCell(row, 0);
    grid->selectRow(row);
    const FileChgPair& pair = state_.va_ary_FileChg(number);
    w_.number->setText(QString::number(number));
    w_.before->setText(ToQ(pair.before));
    w_.after->setText(ToQ(pair.after));
    return;
  }
}

void ReplaceGrid::Command(int index) {
  // Each edit completes before another acts: one that arrives meanwhile is dropped.
  if (edit_running_) return;
  edit_running_ = true;
  Trap(reporter_, u"frm_Main.cmd_grd_FileChg_Click", [&] {
    const FileChgTable table = state_.va_ary_FileChg;
    Yield();
    const std::optional<int> chosen = ChosenPair(FromQ(w_.number->text()));
    const std::u16string before = FromQ(w_.before->text());
    const std::u16string after = FromQ(w_.after->text());
    std::optional<FileChgEdit> edit;
    switch (index) {
      case 0: edit = ChangeFileChg(table, chosen, before, after); break;
      case 1: edit = AddFileChg(table, before, after); break;
      case 2: edit = DeleteFileChg(table, chosen); break;
      case 3: edit = UpFileChg(table, chosen); break;
      case 4: edit = DownFileChg(table, chosen); break;
      default: break;
    }
    if (!edit) return;
    state_.va_ary_FileChg = edit->table;
    Yield();
    ShowFileChgGrid();
    w_.grid->setCurrentCell(-1, -1);
    w_.number->clear();
    w_.before->clear();
    w_.after->clear();
    if (edit->choose > 0) ChoosePair(edit->choose);
    naming_.MakeAddDirStr();
  });
  edit_running_ = false;
}

}  // namespace sorvel::ui
