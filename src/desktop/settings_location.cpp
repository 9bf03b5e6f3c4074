#include "desktop/settings_location.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace sorvel::platform {

QString SettingsFilePathFor(const QString& executable_path, const QString& config_folder) {
  const QFileInfo exe(executable_path);
  const QString name = exe.completeBaseName() + QStringLiteral(".ini");
  const QString beside = exe.absolutePath() + u'/' + name;
  if (QFileInfo::exists(beside)) return beside;
  // An installed program's folder is not the user's to write: the settings move to the user's
  // configuration folder, still named after the executable. The system's program folders under
  // /usr are never written, even by root, who could.
  const QString folder = exe.absolutePath();
  const bool system_folder =
      folder == QStringLiteral("/usr") || folder.startsWith(QStringLiteral("/usr/"));
  if (!system_folder && ::access(QFile::encodeName(folder).constData(), W_OK) == 0) return beside;
  return config_folder + u'/' + name;
}

QString SettingsFilePath() {
  return SettingsFilePathFor(QCoreApplication::applicationFilePath(),
                             QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
}

std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace sorvel::platform
