#include "ui/file_drop.h"

#include <QAbstractScrollArea>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace sorvel::ui {

QStringList DroppedPaths(const QMimeData* mime) {
  QStringList paths;
  if (mime == nullptr || !mime->hasUrls()) return paths;
  for (const QUrl& url : mime->urls()) {
    if (url.isLocalFile()) paths << url.toLocalFile();
  }
  return paths;
}

void AcceptFileDrag(QDragMoveEvent* event) {
  if (DroppedPaths(event->mimeData()).isEmpty()) return event->ignore();
  event->acceptProposedAction();
}

QStringList TakeFileDrop(QDropEvent* event) {
  QStringList paths = DroppedPaths(event->mimeData());
  if (paths.isEmpty()) {
    event->ignore();
  } else {
    event->acceptProposedAction();
  }
  return paths;
}

void EnableFileDrops(QAbstractScrollArea* list, bool enabled) {
  list->setAcceptDrops(enabled);
  list->viewport()->setAcceptDrops(enabled);
}

}  // namespace sorvel::ui
