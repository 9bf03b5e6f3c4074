#pragma once

#include <QString>
#include <QStringList>

namespace sorvel::platform {

/// The application's own information, as the version resource of the program gives it.
struct AppInfo {
  QString product_name;
  int major = 0;
  int minor = 0;
  int revision = 0;
  QString company_name;
  QString legal_copyright;
  QString title;  ///< title of the message boxes that have none of their own
};

AppInfo ApplicationInfo();

/// Folder of the running executable, without a trailing separator.
QString ProgramFolder();

/// File name of the running executable without its extension ("Sorvel").
QString ExecutableBaseName();

/// The help page of a program in `program_folder`: "Sorvel.html" beside it when it is there (a
/// portable copy), else the first one found in the data folders (`data_folders`, each holding a
/// "sorvel" folder); beside the program when none is found.
QString HelpFilePathFor(const QString& program_folder, const QStringList& data_folders);

/// The running program's help page: beside it, or in the data folder of its installation or of
/// the system.
QString HelpFilePath();

}  // namespace sorvel::platform
