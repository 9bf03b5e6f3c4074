#pragma once

#include <QObject>

#include "core/error_report.h"
#include "core/program_state.h"

class QAction;
class QWidget;

namespace sorvel::platform {
class Shell;
}

namespace sorvel::ui {

/// The controls of the Help menu; the window owns them.
struct HelpVersionWidgets {
  QWidget* window = nullptr;     ///< frm_Main, owner of the boxes and source of their title
  QAction* help = nullptr;       ///< mnu_Help_Help
  QAction* version = nullptr;    ///< mnu_Help_Version
};

/// The Help menu: the help page and the version box.
class HelpVersion : public QObject {
  Q_OBJECT

 public:
  HelpVersion(const ProgramState& state, const HelpVersionWidgets& widgets,
              ErrorReporter& reporter, platform::Shell& shell, QObject* parent = nullptr);

 private:
  void ConnectSignals();
  void HelpClick();
  void VersionClick();

  const ProgramState& state_;
  HelpVersionWidgets w_;
  ErrorReporter& reporter_;
  platform::Shell& shell_;
};

}  // namespace sorvel::ui
