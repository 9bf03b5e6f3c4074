#include "ui/drive_list.h"

#include <QSignalBlocker>

#include "desktop/volumes.h"

namespace sorvel::ui {
namespace {

// True when `root`, which ends in a separator ("/", "C:\"), begins `path`: drive letters the same
// in either case, and the separator after them either one, as Windows takes both.
bool RootBegins(const QString& root, const QString& path) {
  const QString head = root.chopped(1);
  return path.size() > head.size() && path.startsWith(head, Qt::CaseInsensitive) &&
         (path[head.size()] == u'/' || path[head.size()] == u'\\');
}

// The root among `roots` that holds `path`: the longest one that is a whole-component prefix.
int VolumeIndexFor(const QComboBox& box, const QString& path) {
  int best = -1;
  qsizetype best_len = -1;
  for (int i = 0; i < box.count(); ++i) {
    const QString root = box.itemData(i).toString();
    const bool holds = root.endsWith(u'/') || root.endsWith(u'\\')
                           ? RootBegins(root, path)
                           : (path == root || path.startsWith(root + u'/'));
    if (holds && root.size() > best_len) {
      best = i;
      best_len = root.size();
    }
  }
  return best;
}

}  // namespace

DriveList::DriveList(const platform::Volumes& volumes, QWidget* parent)
    : RowComboBox(parent), volumes_(volumes) {
  Reload();
  connect(this, &QComboBox::currentIndexChanged, this, [this] { emit driveChanged(); });
}

QString DriveList::drive() const { return currentData().toString(); }

void DriveList::setDrive(const QString& path) {
  const int index = VolumeIndexFor(*this, path);
  if (index >= 0) setCurrentIndex(index);
}

void DriveList::AddVolume(const QString& root, const QString& label) {
  const QSignalBlocker quiet(this);
  const QString shown = label.isEmpty() ? root : root + QStringLiteral(" [") + label + u']';
  addItem(shown, root);
}

void DriveList::Reload() {
  const QString kept = drive();
  {
    const QSignalBlocker quiet(this);
    clear();
    for (const auto& v : volumes_.MountedVolumes()) AddVolume(v.root, v.label);
    const int again = findData(kept);
    setCurrentIndex(again >= 0 ? again : 0);
  }
  // The chosen volume has gone: the choice moved, and that is a change like any other.
  if (!kept.isEmpty() && drive() != kept) emit driveChanged();
}

void DriveList::showPopup() {
  Reload();
  QComboBox::showPopup();
}

}  // namespace sorvel::ui
