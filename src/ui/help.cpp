#include "ui/help.h"

#include "platform/qt/shell.h"

namespace sorvel::ui {

void OpenHelpFile(const QString& path) { platform::Shell().Open(path); }

}  // namespace sorvel::ui
