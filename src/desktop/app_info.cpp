#include "desktop/app_info.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

namespace sorvel::platform {

AppInfo ApplicationInfo() {
  AppInfo info;
  info.product_name = QStringLiteral("Sorvel");
  const QStringList parts = QStringLiteral(SORVEL_VERSION).split(u'.');
  info.major = parts.value(0).toInt();
  info.minor = parts.value(1).toInt();
  info.revision = parts.value(2).toInt();
  info.company_name = QStringLiteral("Sorvel Project");
  info.legal_copyright = QStringLiteral("Copyright (C) 2026 Sorvel Project");
  info.title = QStringLiteral("Sorvel");
  return info;
}

QString ProgramFolder() { return QCoreApplication::applicationDirPath(); }

QString ExecutableBaseName() {
  return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

QString HelpFilePathFor(const QString& program_folder, const QStringList& data_folders) {
  const QString beside = program_folder + QStringLiteral("/Sorvel.html");
  if (QFileInfo(beside).isFile()) return beside;
  for (const QString& folder : data_folders) {
    const QString installed = folder + QStringLiteral("/sorvel/Sorvel.html");
    if (QFileInfo(installed).isFile()) return installed;
  }
  return beside;
}

QString HelpFilePath() {
  const QString program = ProgramFolder();
  // The data folder of the program's own installation comes first, so that a copy installed
  // under another prefix opens its own page; then those of the system.
  QStringList folders{QDir::cleanPath(program + QStringLiteral("/" SORVEL_DATA_FROM_PROGRAM))};
  folders << QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
  return HelpFilePathFor(program, folders);
}

}  // namespace sorvel::platform
