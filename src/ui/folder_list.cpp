#include "ui/folder_list.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QStyle>
#include <algorithm>
#include <system_error>

#include "engine/natural_order.h"
#include "platform/file_lookup.h"
#include "platform/qt/qt_text.h"
#include "ui/file_drop.h"

namespace sorvel::ui {

FolderList::FolderList(QWidget* parent) : QListWidget(parent) {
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
  const QString target = QDir::cleanPath(QDir(QDir::currentPath()).absoluteFilePath(path));
  platform::CheckIsFolder(platform::FromQ(target));
  std::vector<std::u16string> subfolders;
  const quint64 move = ++move_serial_;
  try {
    subfolders = platform::ListFolder(platform::FromQ(target), platform::EntryKind::kFolders,
                                      yield_, kReadStep);
  } catch (const std::system_error&) {
    // Shown without subfolders; the file list's read of the same folder reports why.
  }
  if (move != move_serial_) return;
  std::sort(subfolders.begin(), subfolders.end(),
            [](const auto& a, const auto& b) { return NaturalLess(a, b); });

  const QIcon open_icon = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closed_icon = style()->standardIcon(QStyle::SP_DirClosedIcon);
  clear();
  QStringList chain;
  for (QString p = target;; p = QFileInfo(p).path()) {
    chain.prepend(p);
    if (QDir(p).isRoot()) break;
  }
  int depth = 0;
  for (const QString& p : chain) {
    const QString name = QDir(p).isRoot() ? p : QFileInfo(p).fileName();
    auto* item = new QListWidgetItem(open_icon, QString(depth * 2, u' ') + name, this);
    item->setData(kPathRole, p);
    ++depth;
  }
  const int current_row = count() - 1;
  const QString base = target.endsWith(u'/') ? target : target + u'/';
  for (const auto& s : subfolders) {
    const QString name = platform::ToQ(s);
    auto* item = new QListWidgetItem(closed_icon, QString(depth * 2, u' ') + name, this);
    item->setData(kPathRole, base + name);
  }
  setCurrentRow(current_row);
  path_ = target;
  emit pathChanged();
}

void FolderList::SetDropEnabled(bool enabled) { EnableFileDrops(this, enabled); }

void FolderList::dragEnterEvent(QDragEnterEvent* event) { AcceptFileDrag(event); }

void FolderList::dragMoveEvent(QDragMoveEvent* event) { AcceptFileDrag(event); }

void FolderList::dropEvent(QDropEvent* event) {
  if (const QStringList paths = TakeFileDrop(event); !paths.isEmpty()) emit filesDropped(paths);
}

}  // namespace sorvel::ui
