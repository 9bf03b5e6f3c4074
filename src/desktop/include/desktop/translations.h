#pragma once

class QCoreApplication;

namespace sorvel::platform {

/// Loads Qt's own texts (standard buttons, edit menus, the folder dialog) in the user's language,
/// from the translations installed with Qt; the program's own texts are never translated.
/// Gives false when no translation for the user's locale is installed (the texts stay English).
bool InstallQtTranslations(QCoreApplication& app);

}  // namespace sorvel::platform
