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

/// The volumes the drive list offers and the test of one before the lists move there.
class Volumes {
 public:
  virtual ~Volumes() = default;
  virtual std::vector<Volume> MountedVolumes() const = 0;
  virtual void CheckVolumeReady(const QString& root) const = 0;
};

/// The system's own mounts, through the free functions.
class SystemVolumes final : public Volumes {
 public:
  std::vector<Volume> MountedVolumes() const override { return platform::MountedVolumes(); }
  void CheckVolumeReady(const QString& root) const override { platform::CheckVolumeReady(root); }
};

}  // namespace sorvel::platform
