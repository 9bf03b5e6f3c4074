#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

#include "desktop/notifier.h"

class QSystemTrayIcon;

namespace sorvel::platform {

/// A notice as a message of the program's tray icon, where no notification server answers. The
/// message has no buttons: a click on it makes the notice's first choice.
class TrayNotice : public QObject {
 public:
  explicit TrayNotice(QObject* parent = nullptr);

  void Show(const Notice& notice);

 private:
  QSystemTrayIcon* icon_ = nullptr;
  std::function<void()> clicked_;
  QTimer hide_;  ///< the icon goes with its message
};

}  // namespace sorvel::platform
