#pragma once

#include <QString>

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

/// The help page beside the executable.
QString HelpFilePath();

}  // namespace sorvel::platform
