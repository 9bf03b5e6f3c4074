#include "ui/file_drop.h"

#include <QAbstractScrollArea>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "desktop/qt_text.h"

namespace sorvel::ui {
namespace {

// The path of a file: URL with the bytes it names: toLocalFile() decodes them as UTF-8 and turns
// the bytes of a name that is not UTF-8 into U+FFFD, a name that no file has.
QString LocalPath(const QUrl& url) {
  QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
  // A host names a share on another machine, as toLocalFile() writes it.
  if (const QString host = url.host(QUrl::FullyEncoded); !host.isEmpty() && bytes.startsWith('/')) {
    bytes.prepend(host.toLatin1()).prepend("//");
  }
  const QString path = platform::ToQ(platform::TextOfSystemBytes(bytes.toStdString()));
  // A drive's path comes as /C:/...; only where "C:/..." is itself absolute is the slash dropped.
  if (const QString drive_path = path.mid(1);
      path.startsWith(u'/') && drive_path.size() > 1 && drive_path[1] == u':' && QDir::isAbsolutePath(drive_path)) {
    return drive_path;
  }
  return path;
}

}  // namespace

QStringList DroppedPaths(const QMimeData* mime) {
  QStringList paths;
  if (mime == nullptr || !mime->hasUrls()) return paths;
  for (const QUrl& url : mime->urls()) {
    if (url.isLocalFile()) paths << LocalPath(url);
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
