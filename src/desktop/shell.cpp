#include "desktop/shell.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

namespace sorvel::platform {

bool Shell::Open(const QString& path) {
  // A local-file URL, never a parsed string: the path cannot turn into another scheme or command.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

QString Shell::BrowseFolder(QWidget* owner, const QString& start) {
  try {
    return QFileDialog::getExistingDirectory(owner, QString(), start, QFileDialog::ShowDirsOnly);
  } catch (...) {
    return QString();
  }
}

}  // namespace sorvel::platform
