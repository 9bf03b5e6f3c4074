#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>

#include "core/failure.h"
#include "engine/replace_table.h"
#include "engine/text.h"
#include "platform/qt/qt_text.h"
#include "ui/app_context.h"
#include "ui/main_window.h"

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

void MainWindow::YieldTableEditor() {
  // Repaints only: a click waits until the edit has written the table and chosen its pair.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void MainWindow::ShowFileChgGrid() {
  QTableWidget* grid = c_.grd_MSFlex_FileChg;
  Trap(context_.Reporter(), u"frm_Main.ShowFileChgGrid", [&] {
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
    YieldTableEditor();
  });
}

void MainWindow::GridRowColChange() {
  Trap(context_.Reporter(), u"frm_Main.grd_MSFlex_FileChg_RowColChange", [&] {
    const auto value = RowNumber(c_.grd_MSFlex_FileChg, c_.grd_MSFlex_FileChg->currentRow());
    if (!value) return;
    const auto m = static_cast<long long>(*value);
    if (m < 1 || m > FileChgTable::kPairs) return;
    const FileChgPair& pair = state_.va_ary_FileChg(static_cast<int>(m));
    c_.txt_grd_Number->setText(QString::number(m));
    c_.txt_grd_Befor->setText(ToQ(pair.before));
    c_.txt_grd_After->setText(ToQ(pair.after));
  });
}

void MainWindow::ChooseGridPair(int number) {
  QTableWidget* grid = c_.grd_MSFlex_FileChg;
  for (int row = 0; row < grid->rowCount(); ++row) {
    const auto value = RowNumber(grid, row);
    if (!value || *value != number) continue;
    grid->setCurrentCell(row, 0);
    grid->selectRow(row);
    const FileChgPair& pair = state_.va_ary_FileChg(number);
    c_.txt_grd_Number->setText(QString::number(number));
    c_.txt_grd_Befor->setText(ToQ(pair.before));
    c_.txt_grd_After->setText(ToQ(pair.after));
    return;
  }
}

void MainWindow::FileChgCommand(int index) {
  // Each edit completes before another acts: one that arrives meanwhile is dropped.
  if (table_edit_running_) return;
  table_edit_running_ = true;
  Trap(context_.Reporter(), u"frm_Main.cmd_grd_FileChg_Click", [&] {
    const FileChgTable table = state_.va_ary_FileChg;
    YieldTableEditor();
    const std::optional<int> chosen = ChosenPair(FromQ(c_.txt_grd_Number->text()));
    const std::u16string before = FromQ(c_.txt_grd_Befor->text());
    const std::u16string after = FromQ(c_.txt_grd_After->text());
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
    YieldTableEditor();
    ShowFileChgGrid();
    c_.grd_MSFlex_FileChg->setCurrentCell(-1, -1);
    c_.txt_grd_Number->clear();
    c_.txt_grd_Befor->clear();
    c_.txt_grd_After->clear();
    if (edit->choose > 0) ChooseGridPair(edit->choose);
    MakeAddDirStr();
  });
  table_edit_running_ = false;
}

}  // namespace sorvel::ui
