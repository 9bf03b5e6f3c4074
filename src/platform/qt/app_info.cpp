/*
 * Supplies the application's names and version numbers, and paths derived from the running
 * executable. The path functions need Qt's application object to exist first.
 */
#include "platform/qt/app_info.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

namespace sorvel::platform {

AppInfo ApplicationInfo() {
  AppInfo info;
  info.product_name = QStringLiteral("Sorvel");
  const QStringList parts = QStringLiteral(SORVEL_VERSION).split(u'.');
  // A missing or non-numeric part becomes 0, so a version of "1.2" would give 1, 2 and 0.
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

QString HelpFilePath() { return ProgramFolder() + QStringLiteral("/Sorvel.html"); }

}  // namespace sorvel::platform
