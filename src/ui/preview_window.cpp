/*
 * Shows, in a window beside the main one, what a copy run would do with each file. While it is
 * open a timer calls Follow, which compares the current request with the one shown and on a
 * difference clears the list and starts a new plan. PlanPart appends the results in parts and
 * queues itself until the plan is done, leaving the window responsive in between. Hiding the
 * window stops the timer and drops the plan.
 */
#include "ui/preview_window.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <system_error>

#include "core/failure.h"
#include "desktop/qt_text.h"
#include "engine/numbered_name.h"

namespace sorvel::ui {
namespace {

// How often an open preview looks whether the selection or a setting changed.
constexpr int kFollowMs = 200;

constexpr int kColumns = 3;
constexpr int kTargetColumn = 1;

// The system's own words for the failure being handled (call only inside a catch block).
QString WhyText() {
  // Rethrowing is how the exception's type is found; with none being handled, this throw would end
  // the program.
  try {
    throw;
  } catch (const std::system_error& e) {
    return QString::fromLocal8Bit(e.code().message());
  } catch (...) {
    return platform::ToQ(DescribeCurrentException(u"", 0).description);
  }
}

// The name the copy gets in its folder.
QString TargetName(const FilePlan& plan) {
  // Number 0 means the name gets no number.
  return platform::ToDisplayQ(plan.number ? MakeNumberedName(plan.body, plan.ext, plan.number)
                                          : MakePlainName(plan.body, plan.ext));
}

}  // namespace

// A missing destination is tested first and hides the file's own state.
QString PlanStateText(const FilePlan& plan) {
  if (plan.destination_missing) return QStringLiteral("コピー先がまだない (実行時に確認)");
  switch (plan.state) {
    case FileOutcome::kCopied: return QStringLiteral("新しい名前");
    // Padded to three digits: 7 shows as [007].
    case FileOutcome::kNumbered: return QStringLiteral("番号付き [%1]").arg(plan.number, 3, 10, QLatin1Char('0'));
    case FileOutcome::kNoFreeNumber: return QStringLiteral("空き番号なし (コピーしない)");
    case FileOutcome::kNameTooLong: return QStringLiteral("名前が長すぎる (コピーしない)");
    case FileOutcome::kAlreadyThere: return QStringLiteral("同じ内容がある (コピーしない)");
    case FileOutcome::kHidden: return QStringLiteral("対象外 (隠しファイル)");
    case FileOutcome::kNotNormal: return QStringLiteral("対象外 (通常のファイルではない)");
    // Gives an empty text. With no default label, a compiler that checks enum switches can point
    // out a new outcome left without one.
    case FileOutcome::kFailed: break;
  }
  return {};
}

int PreviewModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(plans_.size());
}

int PreviewModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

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
  // Qt wants a non-empty range with its last row included: 3 new rows after 5 are rows 5 to 7.
  if (plans.empty()) return;
  const int first = static_cast<int>(plans_.size());
  beginInsertRows({}, first, first + static_cast<int>(plans.size()) - 1);
  for (FilePlan& plan : plans) plans_.push_back(std::move(plan));
  endInsertRows();
}

PreviewWindow::PreviewWindow(FileSystem& fs, std::function<CopyRequest()> request, QWidget* main_window)
    : QWidget(main_window, Qt::Window), fs_(fs), request_(std::move(request)), main_window_(main_window),
      error_(new QLabel(this)), list_(new QTableView(this)) {
  setObjectName(QStringLiteral("frm_Preview"));
  setWindowTitle(QStringLiteral("プレビュー"));
  error_->setObjectName(QStringLiteral("lbl_Preview_Error"));
  error_->setWordWrap(true);
  error_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  error_->setContentsMargins(6, 4, 6, 4);
  error_->hide();
  list_->setObjectName(QStringLiteral("lvw_Preview"));
  list_->setModel(&model_);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setShowGrid(false);
  list_->setWordWrap(false);
  list_->verticalHeader()->hide();
  // Rows of one height, known without asking each row, keep a list of 100,000 names cheap.
  list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // The columns are laid out by ArrangeColumns; the user may still drag them.
  list_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  list_->horizontalHeader()->setStretchLastSection(false);
  // The viewport is watched, not the table, because its width also changes when the vertical
  // scroll bar appears.
  list_->viewport()->installEventFilter(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(error_);
  layout->addWidget(list_);
  follow_.setInterval(kFollowMs);
  connect(&follow_, &QTimer::timeout, this, [this] { Follow(); });
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::ShowBeside() {
  // A window that is already visible keeps its place and size.
  if (!isVisible()) {
    const QRect main = main_window_->frameGeometry();
    const QRect inner = main_window_->geometry();
    // This window's frame is taken to be as wide as the main window's.
    const QSize frame(main.width() - inner.width(), main.height() - inner.height());
    const QRect room = main_window_->screen()->availableGeometry();
    // Two thirds of the main window but at least 400 wide, so 900 gives 600. Limiting it to the
    // screen also keeps the bounds of the clamp below in order.
    const QSize outer = QSize(std::max(main.width() * 2 / 3, 400), main.height()).boundedTo(room.size());
    // Beside the main window, else as far right as the screen allows, over the main window.
    const int left = std::max(room.left(), std::min(main.right() + 1, room.right() + 1 - outer.width()));
    const int top = std::clamp(main.top(), room.top(), room.bottom() + 1 - outer.height());
    // resize() counts without the frame while move() counts with it, so only the size has the
    // frame taken off.
    resize(outer - frame);
    move(left, top);
    // Makes the Follow below plan afresh even if the request is the same as before.
    shown_.reset();
  }
  show();
  raise();
  Follow();
  follow_.start();
}

// Forces a new plan for an unchanged request. While hidden it only forgets the old request, and
// ShowBeside plans later.
void PreviewWindow::Replan() {
  shown_.reset();
  if (isVisible()) Follow();
}

void PreviewWindow::hideEvent(QHideEvent* event) {
  follow_.stop();
  // A PlanPart still queued finds no plan and returns.
  plan_.reset();
  QWidget::hideEvent(event);
}

bool PreviewWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_->viewport() && event->type() == QEvent::Resize) ArrangeColumns();
  return QWidget::eventFilter(watched, event);
}

void PreviewWindow::Follow() {
  CopyRequest request = request_();
  if (shown_ && *shown_ == request) return;
  // Copied here because the request is moved into the plan below.
  shown_ = request;
  model_.Clear();
  error_->hide();
  error_->clear();
  content_widths_.clear();
  plan_ = std::make_unique<CopyRunPlan>(std::move(request), fs_);
  // Queued parts of the previous plan carry the old number and do nothing; otherwise they would
  // advance the new plan too.
  ++serial_;
  // A slice of 0 ms means one call of PlanNext, so the first names appear without waiting for a
  // full slice.
  PlanPart(kFirstPart, 0);
}

// Call only inside a catch block, as WhyText needs the exception, and while plan_ still exists.
void PreviewWindow::ShowFailure() {
  const std::optional<std::u16string>& folder = plan_->unreadable_folder();
  error_->setText(folder ? QStringLiteral("コピー元フォルダを読めません: %1 (%2)")
                               .arg(platform::ToDisplayQ(*folder), WhyText())
                         : QStringLiteral("プレビューを作れません: %1").arg(WhyText()));
  error_->show();
}

void PreviewWindow::FitColumns() {
  const QHeaderView* header = list_->horizontalHeader();
  // The base class is used because QTableView makes sizeHintForColumn protected.
  const QAbstractItemView* view = list_;
  content_widths_.clear();
  for (int c = 0; c < kColumns; ++c) {
    content_widths_.push_back(std::max(view->sizeHintForColumn(c), header->sectionSizeHint(c)));
  }
  ArrangeColumns();
}

void PreviewWindow::ArrangeColumns() {
  // No widths are known between Follow's clearing and the first part, so a resize then changes
  // nothing.
  if (content_widths_.size() != static_cast<std::size_t>(kColumns)) return;
  std::vector<int> widths = content_widths_;
  int used = 0;
  for (const int width : widths) used += width;
  // Widths 200, 100 and 100 in a view of 700 leave 300: the source gets 300 * 200 / 300 = 200, the
  // target the remaining 100, and the state column nothing. Giving the target the remainder loses
  // no pixel to rounding. With too little room the columns keep their widths.
  const int extra = list_->viewport()->width() - used;
  if (extra > 0) {
    // Shared as the names' own widths are, so that the longer names get more room.
    const int to_source = static_cast<int>(static_cast<long long>(extra) * widths[0] / (widths[0] + widths[kTargetColumn]));
    widths[0] += to_source;
    widths[kTargetColumn] += extra - to_source;
  }
  QHeaderView* header = list_->horizontalHeader();
  for (int c = 0; c < kColumns; ++c) header->resizeSection(c, widths[static_cast<std::size_t>(c)]);
}

void PreviewWindow::PlanPart(std::size_t count, int slice_ms) {
  if (!plan_) return;
  std::vector<FilePlan> plans;
  bool more = false;
  QElapsedTimer slice;
  slice.start();
  try {
    // The clock is read after each call, so at least one part is planned and a slow one can
    // overrun the slice.
    do {
      more = plan_->PlanNext(count, plans);
    } while (more && slice.elapsed() < slice_ms);
  } catch (...) {
    // The list ends at the file that failed, as the run would.
    ShowFailure();
    // Plans gathered before the failure are still appended below.
    more = false;
  }
  const bool first_part = model_.plans().empty();
  model_.Append(std::move(plans));
  if (first_part) FitColumns();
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
