#pragma once

#include <QObject>
#include <functional>

#include "core/error_report.h"
#include "core/program_state.h"

class QAction;

namespace sorvel::ui {

/// The check items of the "オプション" menu; the window owns them.
struct OptionMenuWidgets {
  QAction* sub_folders = nullptr;  ///< mnu_Option_SubFolders
  QAction* verify = nullptr;       ///< mnu_Option_Verify
  QAction* skip_same = nullptr;    ///< mnu_Option_SkipSame
  QAction* file_progress = nullptr;  ///< mnu_Option_FileProgress
};

/// What the options change in the window's other parts.
struct OptionMenuHooks {
  std::function<void(bool)> include_sub_folders;  ///< the file list shows the folders below too
};

/// Keeps the state's options equal to the menu's check marks; Start takes them into its request.
class OptionMenu : public QObject {
  Q_OBJECT

 public:
  OptionMenu(ProgramState& state, const OptionMenuWidgets& widgets, const OptionMenuHooks& hooks,
             ErrorReporter& reporter, QObject* parent = nullptr);

  /// Load: checks the items as the settings file left the options, and lists the folders below
  /// when that option is on.
  void ShowOptions();

 private:
  void ConnectSignals();

  ProgramState& state_;
  OptionMenuWidgets w_;
  OptionMenuHooks hooks_;
  ErrorReporter& reporter_;
};

}  // namespace sorvel::ui
