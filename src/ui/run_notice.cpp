#include "ui/run_notice.h"

#include <QWidget>

#include "desktop/notifier.h"
#include "desktop/qt_text.h"
#include "desktop/shell.h"
#include "engine/run_summary.h"

namespace sorvel::ui {
namespace {

constexpr char kHeading[] = "コピーが終わりました";

// Copies the run committed, which its undo would remove.
bool CommittedCopies(const CopyRunResult& result) {
  return result.Count(FileOutcome::kCopied) + result.Count(FileOutcome::kNumbered) > 0;
}

}  // namespace

RunNotice::RunNotice(const ProgramState& state, QWidget* window, platform::Notifier& notifier, platform::Shell& shell,
                     RunNoticeHooks hooks, QObject* parent)
    : QObject(parent), state_(state), window_(window), notifier_(notifier), shell_(shell), hooks_(std::move(hooks)) {}

void RunNotice::RunEnded(const EndedRun& run) {
  if (!state_.options.notify) return;
  // A run that never began, or one the user cancelled at its question, was watched.
  if (run.result.end == RunEnd::kNoDestination || run.result.end == RunEnd::kCancelled) return;
  if (run.took < kLongRun && window_->isActiveWindow()) return;
  platform::Notice notice{.heading = QString::fromUtf8(kHeading),
                          .text = platform::ToQ(RunSummaryText(run.result)),
                          .actions = {}};
  if (run.result.end != RunEnd::kCreationFailed && !run.destination.empty()) {
    const QString folder = platform::ToQ(run.destination);
    notice.actions.push_back({QStringLiteral("open-folder"), QStringLiteral("フォルダを開く"),
                              [this, folder] { shell_.Open(folder); }});
  }
  if (!run.log_path.empty() && CommittedCopies(run.result)) {
    notice.actions.push_back({QStringLiteral("undo"), QStringLiteral("元に戻す"), [this, log = run.log_path] {
                                Raise();
                                // As the menu's undo, which a run or an open box locks.
                                if (!hooks_.busy()) hooks_.undo(log);
                              }});
  }
  notifier_.Notify(std::move(notice));
}

void RunNotice::Raise() {
  if (window_->isMinimized()) window_->showNormal();
  window_->raise();
  window_->activateWindow();
}

}  // namespace sorvel::ui
