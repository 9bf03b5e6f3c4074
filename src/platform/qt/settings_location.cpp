/*
 * Decides where the settings file belongs and creates its folder on request. A file already beside
 * the executable wins, then that same place if its folder is writable, then the configuration
 * folder. Choosing creates nothing, so MakeSettingsFolder has to run before writing to a folder
 * that may not exist.
 */
#include "platform/qt/settings_location.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <filesystem>
#include <system_error>

#include "core/messages.h"

namespace sorvel::platform {

QString SettingsFilePathFor(const QString& executable_path, const QString& config_folder) {
  const QFileInfo exe(executable_path);
  // Only the last suffix is dropped: an executable named "app-1.2" gives "app-1.ini".
  const QString name = exe.completeBaseName() + QStringLiteral(".ini");
  const QString beside = exe.absolutePath() + u'/' + name;
  if (QFileInfo::exists(beside)) return beside;
  // An installed program's folder is not the user's to write: the settings move to the user's
  // configuration folder, still named after the executable.
  if (::access(QFile::encodeName(exe.absolutePath()).constData(), W_OK) == 0) return beside;
  return config_folder + u'/' + name;
}

QString SettingsFilePath() {
  return SettingsFilePathFor(QCoreApplication::applicationFilePath(),
                             QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
}

void MakeSettingsFolder(const QString& settings_file) {
  std::error_code ec;
  // A folder that already exists is not an error here, so repeated calls do no harm.
  std::filesystem::create_directories(std::filesystem::path(LocalPath(settings_file)).parent_path(), ec);
  if (ec) throw std::system_error(ec, msg::kCannotCreateSettingsFolder + LocalPath(settings_file));
}

std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace sorvel::platform
