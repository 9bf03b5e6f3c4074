#pragma once

#include <QString>
#include <vector>

namespace sorvel::platform {

/// A mounted volume as the drive list shows it.
struct Volume {
  QString root;   ///< "/", "/home", "/media/u/USB"
  QString label;  ///< the volume's name, or empty
};

/// The mounted volumes a user keeps files on, "/" first, the rest by root.
std::vector<Volume> MountedVolumes();

/// Throws std::system_error when the volume at `root` is not mounted and ready.
void CheckVolumeReady(const QString& root);

}  // namespace sorvel::platform
