#pragma once

#include <QObject>
#include <array>

#include "core/error_report.h"
#include "core/program_state.h"

class QComboBox;
class QPushButton;
class QWidget;

namespace sorvel::platform {
class Browsing;
class Shell;
}

namespace sorvel::ui {

class FolderList;
class SourceBrowser;

/// The controls of the destination row; the window owns them.
struct DestinationRowWidgets {
  QWidget* window = nullptr;                  ///< frm_Main, owner of the folder dialog
  QComboBox* dir_to = nullptr;                ///< cmb_DirTo (sorted items)
  std::array<QPushButton*, 2> copy_dir{};     ///< cmd_CopyDir(0) "→", cmd_CopyDir(1) "↓"
  QPushButton* open = nullptr;                ///< cmd_DirTo_Open
  QPushButton* select = nullptr;              ///< cmd_DirTo_Select
  FolderList* folder = nullptr;               ///< dir_Dir_01, read by "→"
};

/// The destination row's handlers.
class DestinationRow : public QObject {
  Q_OBJECT

 public:
  DestinationRow(ProgramState& state, const DestinationRowWidgets& widgets,
                 SourceBrowser& browser, ErrorReporter& reporter, platform::Shell& shell,
                 const platform::Browsing& browsing, QObject* parent = nullptr);

  /// The destination box's LostFocus handling: the history insert when the text names
  /// something that exists. The copy run calls it at the end of every run.
  void LostFocus();

 private:
  void ConnectSignals();
  void TextChange();
  void TakeSourceFolder();
  void MoveBrowserHere();
  void OpenDestination();
  void SelectDestination();
  /// Sets the box's text to va_str_DirTo, which raises the change handling.
  void ShowDestination();

  ProgramState& state_;
  DestinationRowWidgets w_;
  SourceBrowser& browser_;
  ErrorReporter& reporter_;
  platform::Shell& shell_;
  const platform::Browsing& browsing_;
};

}  // namespace sorvel::ui
