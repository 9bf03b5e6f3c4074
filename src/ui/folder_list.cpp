#include "ui/folder_list.h"

#include <QDir>

namespace sorvel::ui {

FolderList::FolderList(QWidget* parent) : QListWidget(parent), path_(QDir::currentPath()) {}

QString FolderList::path() const { return path_; }

void FolderList::setPath(const QString& path) {
  path_ = path;
  emit pathChanged();
}

}  // namespace sorvel::ui
