#include "ui/preview_window.h"

#include <QHeaderView>
#include <QElapsedTimer>
#include <QTableView>
#include <QVBoxLayout>

#include "engine/numbered_name.h"
#include "platform/qt/qt_text.h"

namespace sorvel::ui {
namespace {

// How often an open preview looks whether the selection or a setting changed.
constexpr int kFollowMs = 200;

bool SameRequest(const CopyRequest& a, const CopyRequest& b) {
  return a.source_folder == b.source_folder && a.destination == b.destination && a.add_dir_str == b.add_dir_str &&
         a.add_before == b.add_before && a.delimiter == b.delimiter && a.files == b.files;
}

// The name the copy gets in its folder.
QString TargetName(const FilePlan& plan) {
  return platform::ToDisplayQ(plan.number ? MakeNumberedName(plan.body, plan.ext, plan.number)
                                          : MakePlainName(plan.body, plan.ext));
}

}  // namespace

QString PlanStateText(const FilePlan& plan) {
  switch (plan.state) {
    case PlanState::kNew: return QStringLiteral("新しい名前");
    case PlanState::kNumbered: return QStringLiteral("番号付き [%1]").arg(plan.number, 3, 10, QLatin1Char('0'));
    case PlanState::kNoFreeNumber: return QStringLiteral("空き番号なし (コピーしない)");
    case PlanState::kNameTooLong: return QStringLiteral("名前が長すぎる (コピーしない)");
    case PlanState::kHidden: return QStringLiteral("対象外 (隠しファイル)");
    case PlanState::kNotNormal: return QStringLiteral("対象外 (通常のファイルではない)");
    case PlanState::kDestinationMissing: return QStringLiteral("コピー先がまだない (実行時に確認)");
  }
  return {};
}

int PreviewModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(plans_.size());
}

int PreviewModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant PreviewModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  const FilePlan& plan = plans_[static_cast<std::size_t>(index.row())];
  switch (index.column()) {
    case 0: return platform::ToDisplayQ(plan.name);
    case 1: return TargetName(plan);
    default: return PlanStateText(plan);
  }
}

QVariant PreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  switch (section) {
    case 0: return QStringLiteral("コピー元");
    case 1: return QStringLiteral("コピー先の名前");
    default: return QStringLiteral("状態");
  }
}

void PreviewModel::Clear() {
  beginResetModel();
  plans_.clear();
  endResetModel();
}

void PreviewModel::Append(std::vector<FilePlan>&& plans) {
  if (plans.empty()) return;
  const int first = static_cast<int>(plans_.size());
  beginInsertRows({}, first, first + static_cast<int>(plans.size()) - 1);
  for (FilePlan& plan : plans) plans_.push_back(std::move(plan));
  endInsertRows();
}

PreviewWindow::PreviewWindow(FileSystem& fs, std::function<CopyRequest()> request, QWidget* main_window)
    : QWidget(main_window, Qt::Window), fs_(fs), request_(std::move(request)), main_window_(main_window),
      list_(new QTableView(this)) {
  setObjectName(QStringLiteral("frm_Preview"));
  setWindowTitle(QStringLiteral("プレビュー"));
  list_->setObjectName(QStringLiteral("lvw_Preview"));
  list_->setModel(&model_);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setShowGrid(false);
  list_->setWordWrap(false);
  list_->verticalHeader()->hide();
  // Rows of one height, known without asking each row, keep a list of 100,000 names cheap.
  list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  list_->horizontalHeader()->setStretchLastSection(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(list_);
  follow_.setInterval(kFollowMs);
  connect(&follow_, &QTimer::timeout, this, [this] { Follow(); });
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::ShowBeside() {
  if (!isVisible()) {
    const QRect main = main_window_->frameGeometry();
    resize(std::max(main.width() * 2 / 3, 400), main.height());
    move(main.right() + 1, main.top());
    shown_.reset();
  }
  show();
  raise();
  Follow();
  follow_.start();
}

void PreviewWindow::Replan() {
  shown_.reset();
  if (isVisible()) Follow();
}

void PreviewWindow::hideEvent(QHideEvent* event) {
  follow_.stop();
  plan_.reset();
  QWidget::hideEvent(event);
}

void PreviewWindow::Follow() {
  CopyRequest request = request_();
  if (shown_ && SameRequest(*shown_, request)) return;
  shown_ = request;
  model_.Clear();
  plan_ = std::make_unique<CopyRunPlan>(std::move(request), fs_);
  ++serial_;
  PlanPart(kFirstPart, 0);
}

void PreviewWindow::PlanPart(std::size_t count, int slice_ms) {
  if (!plan_) return;
  std::vector<FilePlan> plans;
  bool more = false;
  QElapsedTimer slice;
  slice.start();
  try {
    do {
      more = plan_->PlanNext(count, plans);
    } while (more && slice.elapsed() < slice_ms);
  } catch (const std::exception&) {
    // A source that cannot be examined ends the list here; the run will report it.
    more = false;
  }
  model_.Append(std::move(plans));
  if (!more) {
    plan_.reset();
    return;
  }
  // The rest comes a slice at a time, with the window's events in between.
  QTimer::singleShot(0, this, [this, serial = serial_] {
    if (serial == serial_) PlanPart(kFirstPart, kSliceMs);
  });
}

}  // namespace sorvel::ui
