#include "ui/drive_list.h"

namespace sorvel::ui {

DriveList::DriveList(QWidget* parent) : QComboBox(parent) { Reload(); }

QString DriveList::drive() const { return currentData().toString(); }

void DriveList::setDrive(const QString&) {}

void DriveList::Reload() {
  clear();
  addItem(QStringLiteral("/"), QStringLiteral("/"));
}

}  // namespace sorvel::ui
