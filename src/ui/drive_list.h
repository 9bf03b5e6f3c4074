#pragma once

#include <QComboBox>
#include <QString>

namespace sorvel::ui {

/// The drive list: the mounted volumes, each shown by its root (and label).
class DriveList : public QComboBox {
  Q_OBJECT

 public:
  explicit DriveList(QWidget* parent = nullptr);

  /// Root of the chosen volume ("/", "/home", "/media/u/USB").
  QString drive() const;
  /// Chooses the volume that holds `path`; emits driveChanged when the choice changes.
  void setDrive(const QString& path);
  /// Lists the volumes again.
  void Reload();

 signals:
  /// Another drive was chosen, by the user or by setDrive.
  void driveChanged();
};

}  // namespace sorvel::ui
