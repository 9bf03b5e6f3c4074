#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

namespace sorvel::platform {

/// Hands a run's progress to a taskbar entry at most a few times a second: a part given sooner
/// waits for the interval's end, and only the latest one is sent then.
class ProgressPacer : public QObject {
 public:
  /// `send(part, visible)` shows the part on the entry, or with `visible` false shows none.
  explicit ProgressPacer(std::function<void(double part, bool visible)> send);

  void Show(double part);
  /// The entry shows no progress any more; nothing is sent when none was shown.
  void End();

 private:
  void SendPending();

  std::function<void(double, bool)> send_;
  bool shown_ = false;
  double pending_ = 0.0;  ///< the latest part, sent at once or when the interval ends
  QElapsedTimer sent_;
  QTimer pending_timer_;
};

}  // namespace sorvel::platform
