#include "platform/qt/shell.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

namespace sorvel::platform {

bool Shell::Open(const QString& path) {
  // A local-file URL, never a parsed string: the path cannot turn into another scheme or command.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

QString Shell::BrowseFolder(QWidget* owner) {
  try {
    return QFileDialog::getExistingDirectory(owner, QString(), QString(),
                                             QFileDialog::ShowDirsOnly);
  } catch (...) {
    return QString();
  }
}

}  // namespace sorvel::platform
