#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace sorvel::platform {

/// A choice a notification offers: its key on the desktop, its label, and what choosing it does.
struct NoticeAction {
  QString key;
  QString label;
  std::function<void()> chosen;
};

/// A desktop notification: a heading, a text and its choices.
struct Notice {
  QString heading;
  QString text;
  std::vector<NoticeAction> actions;
};

/// What the program shows on the desktop outside its window: notifications, and a run's progress
/// on its taskbar entry. Every call returns at once; what the desktop lacks is left out.
class Notifier {
 public:
  virtual ~Notifier() = default;
  /// Shows `notice`; a choice made later calls its action on this thread.
  virtual void Notify(Notice notice) = 0;
  /// The taskbar entry shows that `part` (0 to 1) of a run is done. Calls closer together than
  /// the entry needs are merged, so a caller may call at every step.
  virtual void ShowProgress(double part) = 0;
  /// The taskbar entry shows no progress any more.
  virtual void EndProgress() = 0;
};

/// The desktop's: notifications through its notification server, or a tray message where no
/// server answers; the progress through the launcher entry that task managers and docks read,
/// on Windows on the window's taskbar button.
std::unique_ptr<Notifier> MakeDesktopNotifier();

}  // namespace sorvel::platform
