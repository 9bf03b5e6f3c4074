#include "desktop/settings_location.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "system/settings_location.h"

namespace sorvel::platform {

QString SettingsFilePathFor(const QString& executable_path, const QString& config_folder) {
  // Named after the executable, so that a copy under another name keeps settings of its own.
  const QFileInfo exe(executable_path);
  return QString::fromStdString(
      SettingsFilePathFor(LocalPath(exe.absolutePath()), LocalPath(exe.completeBaseName()), LocalPath(config_folder)));
}

QString SettingsFilePath() {
  // The roaming application-data folder (%APPDATA%\Sorvel) when the program's own cannot be written.
  return SettingsFilePathFor(QCoreApplication::applicationFilePath(),
                             QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

// The system libraries take UTF-8 paths on Windows, with the system's separator.
std::string LocalPath(const QString& path) { return QDir::toNativeSeparators(path).toStdString(); }

}  // namespace sorvel::platform
