#pragma once

#include "ui/row_combo_box.h"
#include <QString>

namespace sorvel::platform {
class Volumes;
}

namespace sorvel::ui {

/// The drive list: the mounted volumes, each shown by its root (and label).
class DriveList : public RowComboBox {
  Q_OBJECT

 public:
  explicit DriveList(const platform::Volumes& volumes, QWidget* parent = nullptr);

  /// Root of the chosen volume ("/", "/home", "/media/u/USB").
  QString drive() const;
  /// Chooses the volume that holds `path`; emits driveChanged when the choice changes.
  void setDrive(const QString& path);
  /// Lists the volumes again.
  void Reload();
  /// Adds a volume by hand, for volumes the mount table does not list (and for tests).
  void AddVolume(const QString& root, const QString& label = QString());

 signals:
  /// Another drive was chosen, by the user or by setDrive.
  void driveChanged();

 protected:
  /// Volumes come and go (a stick plugged in); the list is read again each time it opens.
  void showPopup() override;

 private:
  const platform::Volumes& volumes_;
};

}  // namespace sorvel::ui
