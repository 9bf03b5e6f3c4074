#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <string>

#include "core/error_report.h"
#include "core/program_state.h"
#include "engine/copy_run.h"
#include "ui/message_box.h"

class QAction;
class QWidget;

namespace sorvel::platform {
class RunRecords;
class Shell;
}

namespace sorvel::ui {

class PreviewWindow;

/// The items of the "ツール" menu; the window owns them.
struct ToolMenuWidgets {
  QWidget* window = nullptr;   ///< frm_Main
  QAction* preview = nullptr;  ///< mnu_Tool_Preview "プレビュー" (Ctrl+P)
  QAction* undo = nullptr;     ///< mnu_Tool_Undo "元に戻す"
};

/// The "ツール" menu: the name preview of the current selection, and the undo of a logged run;
/// its switches are the option table's (OptionMenu).
class ToolMenu : public QObject {
  Q_OBJECT

 public:
  ToolMenu(ProgramState& state, const ToolMenuWidgets& widgets, std::function<CopyRequest()> request, ErrorReporter& reporter,
           platform::Shell& shell, FileSystem& fs, const platform::RunRecords& records, QString help_path,
           QObject* parent = nullptr);

  /// A run ended: what the preview shows may be taken now.
  void RunEnded();
  /// The undo of the run logged at `log_path`, as the menu's undo does it once that run is chosen:
  /// the question first, then the copies removed and what was done.
  void UndoRun(const std::string& log_path);
  /// The preview window; nothing before it was first opened.
  PreviewWindow* preview() const { return preview_; }

 private:
  void PreviewClick();
  void UndoClick();
  void UndoLoggedRun(const std::string& path);
  /// The undo's boxes: titled with the application's title, with Help.
  MessageBoxText UndoMessage() const;

  ProgramState& state_;
  ToolMenuWidgets w_;
  std::function<CopyRequest()> request_;
  ErrorReporter& reporter_;
  platform::Shell& shell_;
  FileSystem& fs_;
  const platform::RunRecords& records_;
  QString help_path_;
  PreviewWindow* preview_ = nullptr;
};

}  // namespace sorvel::ui
