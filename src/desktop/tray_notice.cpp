#include "tray_notice.h"

#include <QGuiApplication>
#include <QSystemTrayIcon>

namespace sorvel::platform {
namespace {

// How long the message stays; the tray icon, there only for it, goes with it.
constexpr int kShownMs = 10'000;

}  // namespace

TrayNotice::TrayNotice(QObject* parent) : QObject(parent) {
  hide_.setSingleShot(true);
  hide_.setInterval(kShownMs);
  connect(&hide_, &QTimer::timeout, this, [this] {
    if (icon_) icon_->hide();
  });
}

void TrayNotice::Show(const Notice& notice) {
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
  if (!icon_) {
    icon_ = new QSystemTrayIcon(QGuiApplication::windowIcon(), this);
    connect(icon_, &QSystemTrayIcon::messageClicked, this, [this] {
      hide_.stop();
      icon_->hide();
      // Copied: the choice may show a box, and a notice meanwhile replaces it.
      if (const std::function<void()> clicked = clicked_) clicked();
    });
  }
  clicked_ = notice.actions.empty() ? nullptr : notice.actions.front().chosen;
  icon_->show();
  icon_->showMessage(notice.heading, notice.text, QSystemTrayIcon::Information, kShownMs);
  hide_.start();
}

}  // namespace sorvel::platform
