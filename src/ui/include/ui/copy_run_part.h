#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/error_report.h"
#include "core/program_state.h"
#include "engine/copy_run.h"

class QAction;
class QLabel;
class QPushButton;
class QWidget;

namespace sorvel::platform {
class RunLogWriter;
class Shell;
}

namespace sorvel::ui {

class StepProgressBar;

/// The controls of the copy run; the window owns them.
struct CopyRunWidgets {
  QWidget* window = nullptr;       ///< frm_Main, owner of the run's message boxes
  QPushButton* start = nullptr;    ///< cmd_Start
  QPushButton* stop = nullptr;     ///< cmd_Stop, shown in Start's place while a run goes on
  StepProgressBar* bar = nullptr;  ///< bar_ProgressBar_01
  QLabel* panel1 = nullptr;        ///< status bar panel 1: the large file being copied
  std::vector<QWidget*> inputs;    ///< what SetCtrlEnabled locks, in its fixed order
  /// The menu commands that read or change what a run uses, locked beside the inputs from the
  /// press of Start until the run has ended, by whatever way it ends.
  std::vector<QAction*> commands;
};

/// What the run calls in the window's other parts.
struct CopyRunHooks {
  std::function<bool()> add_before;                  ///< opt_AddPosition(0) "前" is selected
  std::function<void()> focus_select;                ///< cmb_DirTo, then cmd_DirTo_Select
  std::function<void()> refresh_file_list;           ///< fil_File_01 reads its folder again
  std::function<void()> show_file_count;             ///< the status bar counts
  std::function<void()> enter_destination_history;   ///< cmb_DirTo's LostFocus handling
  /// The settings a run log records beside the request: separator, head and foot texts, counts.
  std::function<std::vector<std::pair<std::string, std::u16string>>()> logged_settings;
  /// The inputs of the added directory string as the controls hold them, for names below the
  /// source folder when "サブフォルダを含める" is on.
  std::function<AddDirInputs()> add_dir_inputs;
};

/// Start, Stop and the progress bar: takes the request when Start is pressed and runs it.
/// Once the window has closed it touches no widget and lets the run end at its next checkpoint.
class CopyRunPart : public QObject {
  Q_OBJECT

 public:
  CopyRunPart(ProgramState& state, const CopyRunWidgets& widgets, const CopyRunHooks& hooks,
              ErrorReporter& reporter, platform::Shell& shell, FileSystem& fs, QString help_path,
              QObject* parent = nullptr);
  ~CopyRunPart() override;

  /// Locks (false) or unlocks (true) the inputs in their fixed order; Stop takes Start's place.
  void SetCtrlEnabled(bool enabled);
  bool running() const { return running_; }
  /// The window closes: a run going on stops after the file in hand, and none starts after.
  void WindowClosed();
  /// The request a press of Start would take now.
  CopyRequest TakeRequest() const;
  /// What the last run did; nothing before the first.
  const std::optional<CopyRunResult>& last_result() const { return last_result_; }

 signals:
  /// A run ended, by any path; `log_path` is its run log, empty without one.
  void RunEnded(const QString& log_path);

 private:
  class Host;

  void ConnectSignals();
  void StartClick();
  void StopClick();
  /// Writes to the run's log, when there is one.
  void Log(const std::function<void(platform::RunLogWriter&)>& write);
  /// Starts the run's log; a log that cannot be written is reported and the run goes on without.
  void StartLog(const CopyRequest& request, const RunRecordOptions& recording);

  ProgramState& state_;
  CopyRunWidgets w_;
  CopyRunHooks hooks_;
  ErrorReporter& reporter_;
  FileSystem& fs_;
  std::unique_ptr<Host> host_;
  std::optional<CopyRunResult> last_result_;
  std::unique_ptr<platform::RunLogWriter> log_;
  bool running_ = false;
  bool closed_ = false;
};

}  // namespace sorvel::ui
