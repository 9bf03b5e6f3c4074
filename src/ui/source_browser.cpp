#include "ui/source_browser.h"

namespace sorvel::ui {

SourceBrowser::SourceBrowser(ProgramState& state, const SourceBrowserWidgets& widgets,
                             const SourceBrowserHooks& hooks, ErrorReporter& reporter,
                             platform::Shell& shell, QObject* parent)
    : QObject(parent), state_(state), w_(widgets), hooks_(hooks), reporter_(reporter),
      shell_(shell) {}

void SourceBrowser::MoveToPath(const std::u16string&) {}
void SourceBrowser::GoTo(const QString&) {}
void SourceBrowser::ShowFileCount() {}
void SourceBrowser::RefreshFileList() {}

}  // namespace sorvel::ui
