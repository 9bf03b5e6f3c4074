#include "desktop/settings_location.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "system/settings_location.h"

namespace sorvel::platform {

QString SettingsFilePathFor(const QString& executable_path, const QString& config_folder) {
  // Named after the executable, so that a copy under another name keeps settings of its own.
  const QFileInfo exe(executable_path);
  return QFile::decodeName(SettingsFilePathFor(LocalPath(exe.absolutePath()), LocalPath(exe.completeBaseName()),
                                               LocalPath(config_folder))
                               .c_str());
}

QString SettingsFilePath() {
  return SettingsFilePathFor(QCoreApplication::applicationFilePath(),
                             QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
}

std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace sorvel::platform
