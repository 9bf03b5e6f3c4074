/*
 * Lists the folders from the root down to the current one, then its subfolders, indented by depth.
 * setPath makes the path absolute, has Fill rebuild the rows, and only then stores path_ and emits
 * pathChanged. The real path of a row is kept under kPathRole, since its text is only a display
 * form. Reading subfolders may yield to other code, so a serial number lets a newer move overtake
 * an older one.
 */
#include "ui/folder_list.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <system_error>

#include "desktop/qt_text.h"
#include "listing/browsing.h"
#include "ui/file_drop.h"

namespace sorvel::ui {

namespace {

// Draws each item indented by its depth, two blanks of the list's font per level.
class IndentDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem indented = option;
    indented.rect.setLeft(option.rect.left() + Indent(option, index));
    QStyledItemDelegate::paint(painter, indented, index);
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Widened by the same Indent that paint shifts by, so that an indented name still has its full
    // width.
    size.rwidth() += Indent(option, index);
    return size;
  }

 private:
  // At depth 3 with a blank 4 pixels wide this gives 3 * 2 * 4 = 24 pixels. An item without a
  // depth counts as 0.
  static int Indent(const QStyleOptionViewItem& option, const QModelIndex& index) {
    return index.data(FolderList::kDepthRole).toInt() * 2 *
           option.fontMetrics.horizontalAdvance(QLatin1Char(' '));
  }
};

}  // namespace

FolderList::FolderList(const platform::Browsing& browsing, QWidget* parent)
    : QListWidget(parent), browsing_(browsing) {
  // The view does not take ownership of a delegate; the parent given here deletes it.
  setItemDelegate(new IndentDelegate(this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    if (item != nullptr) emit folderOpened(item->data(kPathRole).toString());
  });
  try {
    setPath(QDir::currentPath());
  } catch (...) {
    // An unreadable start folder leaves the list empty; the first move fills it.
    path_ = QDir::currentPath();
  }
}

QString FolderList::path() const { return path_; }

void FolderList::setPath(const QString& path) {
  // Relative parts, doubled separators and a trailing slash go: /home/u/../v/ becomes /home/v.
  // Fill needs an absolute path to climb to a root.
  const QString target = QDir::cleanPath(QDir(QDir::currentPath()).absoluteFilePath(path));
  // If Fill throws or is overtaken, path_ keeps its value and no signal goes out.
  if (!Fill(target)) return;
  path_ = target;
  emit pathChanged();
}

void FolderList::ShowCurrent() {
  try {
    Fill(path_);
  } catch (const std::system_error&) {
    // When CheckIsFolder throws, Fill has not yet cleared the list, so the old rows are still
    // there and the current folder can be selected again.
    for (int row = 0; row < count(); ++row) {
      if (item(row)->data(kPathRole).toString() == path_) setCurrentRow(row);
    }
  }
}

bool FolderList::Fill(const QString& target) {
  browsing_.CheckIsFolder(platform::FromQ(target));
  std::vector<std::u16string> subfolders;
  // A Fill started while yield_ runs raises move_serial_ further; this one then returns false
  // before touching the rows, and the newer result stands.
  const quint64 move = ++move_serial_;
  try {
    subfolders = browsing_.ListSubfolders(platform::FromQ(target), yield_, kReadStep);
  } catch (const std::system_error&) {
    // Shown without subfolders; the file list's read of the same folder reports why.
  }
  if (move != move_serial_) return false;
  browsing_.SortByName(subfolders);

  const QIcon open_icon = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closed_icon = style()->standardIcon(QStyle::SP_DirClosedIcon);
  clear();
  QStringList chain;
  // Climbs from the target to the root, putting each parent in front: /home/u gives /, /home,
  // /home/u at depths 0, 1 and 2, and its subfolders get depth 3. The loop ends only at a root.
  for (QString p = target;; p = QFileInfo(p).path()) {
    chain.prepend(p);
    if (QDir(p).isRoot()) break;
  }
  int depth = 0;
  for (const QString& p : chain) {
    // A root has no file name, so its whole path is shown instead.
    const QString name = QDir(p).isRoot() ? QDir::toNativeSeparators(p) : QFileInfo(p).fileName();
    auto* item = new QListWidgetItem(open_icon, platform::ToDisplayQ(platform::FromQ(name)), this);
    item->setData(kPathRole, p);
    item->setData(kDepthRole, depth);
    ++depth;
  }
  const int current_row = count() - 1;
  // A root already ends in a slash; adding another would give //etc instead of /etc.
  const QString base = target.endsWith(u'/') ? target : target + u'/';
  for (const auto& s : subfolders) {
    const QString name = platform::ToQ(s);
    auto* item = new QListWidgetItem(closed_icon, platform::ToDisplayQ(s), this);
    item->setData(kPathRole, base + name);
    item->setData(kDepthRole, depth);
  }
  setCurrentRow(current_row);
  return true;
}

void FolderList::SetDropEnabled(bool enabled) { EnableFileDrops(this, enabled); }

void FolderList::dragEnterEvent(QDragEnterEvent* event) { AcceptFileDrag(event); }

void FolderList::dragMoveEvent(QDragMoveEvent* event) { AcceptFileDrag(event); }

// TakeFileDrop has already accepted or ignored the event; a drop without local files emits
// nothing.
void FolderList::dropEvent(QDropEvent* event) {
  if (const QStringList paths = TakeFileDrop(event); !paths.isEmpty()) emit filesDropped(paths);
}

}  // namespace sorvel::ui
