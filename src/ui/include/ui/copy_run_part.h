#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/error_report.h"
#include "core/program_state.h"
#include "engine/copy_run.h"

class QAction;
class QLabel;
class QPushButton;
class QWidget;

namespace sorvel::platform {
class Notifier;
class RunRecorder;
class RunRecords;
class Shell;
}

namespace sorvel::ui {

class DestinationRow;
class SourceBrowser;
class StepProgressBar;

/// The controls of the copy run; the window owns them.
struct CopyRunWidgets {
  QWidget* window = nullptr;       ///< frm_Main, owner of the run's message boxes
  QPushButton* start = nullptr;    ///< cmd_Start
  QPushButton* stop = nullptr;     ///< cmd_Stop, shown in Start's place while a run goes on
  StepProgressBar* bar = nullptr;  ///< bar_ProgressBar_01
  QLabel* panel1 = nullptr;        ///< status bar panel 1: the large file being copied
  QWidget* dir_to = nullptr;       ///< cmb_DirTo
  QWidget* select = nullptr;       ///< cmd_DirTo_Select, where an empty destination puts the focus
  std::vector<QWidget*> inputs;    ///< what SetCtrlEnabled locks, in its fixed order
  /// The menu commands that read or change what a run uses, locked beside the inputs from the
  /// press of Start until the run has ended, by whatever way it ends.
  std::vector<QAction*> commands;
};

/// A run as it ends, before the window's end sequence and its boxes.
struct EndedRun {
  const CopyRunResult& result;
  std::u16string destination;
  std::string log_path;  ///< its run log; empty without one
  std::chrono::nanoseconds took;  ///< from the press of Start
};

/// The window's other parts that a run drives: its end sequence refreshes the source browser and
/// enters the destination into its history.
struct CopyRunParts {
  SourceBrowser* browser = nullptr;
  DestinationRow* destination = nullptr;
  /// The naming settings as the controls hold them.
  std::function<NamingSettings()> naming;
  /// Shows the run's progress on the taskbar entry; none: not shown.
  platform::Notifier* taskbar = nullptr;
  /// Told as each run ends, unless the window has closed.
  std::function<void(const EndedRun&)> ended;
};

/// Start, Stop and the progress bar: takes the request when Start is pressed and runs it.
/// Once the window has closed it touches no widget and lets the run end at its next checkpoint.
class CopyRunPart : public QObject {
  Q_OBJECT

 public:
  CopyRunPart(ProgramState& state, const CopyRunWidgets& widgets, const CopyRunParts& parts,
              ErrorReporter& reporter, platform::Shell& shell, FileSystem& fs,
              const platform::RunRecords& records, QString help_path, QObject* parent = nullptr);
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
  /// The run's log; a log that cannot be written is reported and the run goes on without.
  std::unique_ptr<platform::RunRecorder> StartLog(const CopyRequest& request, const RunRecordOptions& recording);
  /// A failure of the log's thread, reported on the window's thread (once the window is gone,
  /// not at all).
  void ShowLateLogFailure();
  /// The window's part of a run's end, in the design's order, by the way the run ended.
  void RunEnds(const CopyRunResult& result);
  /// The end sequence: the file list and its counts, the bar's flashes, the history, the unlock.
  void EndSequence(const Progress& bar);

  ProgramState& state_;
  CopyRunWidgets w_;
  CopyRunParts parts_;
  ErrorReporter& reporter_;
  FileSystem& fs_;
  const platform::RunRecords& records_;
  std::unique_ptr<Host> host_;
  std::optional<CopyRunResult> last_result_;
  // The run going on, for its end.
  std::u16string run_destination_;
  std::string run_log_path_;
  QElapsedTimer run_clock_;
  // A failure of the run log that its thread met: it waits here for the window's thread.
  std::mutex late_mutex_;
  std::optional<FailureInfo> late_failure_;
  std::atomic<bool> late_failed_{false};
  bool running_ = false;
  bool closed_ = false;
};

}  // namespace sorvel::ui
