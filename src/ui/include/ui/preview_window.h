#pragma once

#include <QAbstractTableModel>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/copy_plan.h"

class QLabel;
class QTableView;

namespace sorvel::ui {

/// The rows of lvw_Preview: source name, the name the copy gets, its state.
class PreviewModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  using QAbstractTableModel::QAbstractTableModel;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  void Clear();
  void Append(std::vector<FilePlan>&& plans);
  const std::vector<FilePlan>& plans() const { return plans_; }

 private:
  std::vector<FilePlan> plans_;
};

/// The state column's text of a plan.
QString PlanStateText(const FilePlan& plan);

/// frm_Preview: beside the main window, every selected file and the name it will get, planned by
/// the run's own planning function. It follows the request a Start would take while it is open,
/// planning a part at a time so that the window never freezes. A failure of the planning is
/// shown above the list.
class PreviewWindow : public QWidget {
  Q_OBJECT

 public:
  /// Names planned in the first turn, so that the first screenful shows at once.
  static constexpr std::size_t kFirstPart = 256;
  /// Each later turn of the event loop plans names for this long, then lets the window's events run.
  static constexpr int kSliceMs = 40;

  PreviewWindow(FileSystem& fs, std::function<CopyRequest()> request, QWidget* main_window);
  ~PreviewWindow() override;

  /// Opens beside the main window, or brings it forward, and plans the current request.
  void ShowBeside();
  /// The destination changed under the same request (a run ended): plans again when open.
  void Replan();
  /// True while names of the request shown are still to be planned.
  bool planning() const { return plan_ != nullptr; }
  const PreviewModel& model() const { return model_; }

 protected:
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Follow();
  /// Plans `count` names, then more until `slice_ms` have passed (0: no more).
  void PlanPart(std::size_t count, int slice_ms);
  /// Call only inside a catch block: shows why the planning failed.
  void ShowFailure();
  /// Measures the columns' contents, then lays them out.
  void FitColumns();
  /// Each column as wide as its content; the width left over goes to the two name columns.
  void ArrangeColumns();

  FileSystem& fs_;
  std::function<CopyRequest()> request_;
  QWidget* main_window_;
  QLabel* error_;
  QTableView* list_;
  std::vector<int> content_widths_;  ///< of the columns, measured after the first part
  PreviewModel model_;
  QTimer follow_;
  std::optional<CopyRequest> shown_;    ///< the request the list is of
  std::unique_ptr<CopyRunPlan> plan_;  ///< while planning
  quint64 serial_ = 0;                 ///< of the plan under way; a part left of an older one is dropped
};

}  // namespace sorvel::ui
