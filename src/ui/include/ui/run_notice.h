#pragma once

#include <QObject>
#include <chrono>
#include <functional>
#include <string>

#include "core/program_state.h"
#include "ui/copy_run_part.h"

class QWidget;

namespace sorvel::platform {
class Notifier;
class Shell;
}  // namespace sorvel::platform

namespace sorvel::ui {

/// What a run's notice does besides the desktop's services.
struct RunNoticeHooks {
  /// True while the window cannot take a command: a run goes on or a box is open.
  std::function<bool()> busy;
  /// The undo of the run logged at the path, as the ツール menu's undo does it.
  std::function<void(const std::string& log_path)> undo;
};

/// With "終了を通知する" on, a run that took long or ended while the window was not active is told
/// by a desktop notification: its summary, with "フォルダを開く" and "元に戻す".
class RunNotice : public QObject {
 public:
  /// A run shorter than this, watched to its end, needs no notice.
  static constexpr std::chrono::seconds kLongRun{5};

  RunNotice(const ProgramState& state, QWidget* window, platform::Notifier& notifier, platform::Shell& shell,
            RunNoticeHooks hooks, QObject* parent = nullptr);

  void RunEnded(const EndedRun& run);

 private:
  /// The window comes to the front, so that what a choice shows is seen.
  void Raise();

  const ProgramState& state_;
  QWidget* window_;
  platform::Notifier& notifier_;
  platform::Shell& shell_;
  RunNoticeHooks hooks_;
};

}  // namespace sorvel::ui
