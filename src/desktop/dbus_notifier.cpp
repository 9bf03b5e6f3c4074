#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QVariantMap>
#include <algorithm>
#include <deque>
#include <optional>
#include <utility>

#include "desktop/app_info.h"
#include "desktop/notifier.h"
#include "progress_pacer.h"
#include "tray_notice.h"

namespace sorvel::platform {
namespace {

constexpr char kNotifications[] = "org.freedesktop.Notifications";
constexpr char kNotificationsPath[] = "/org/freedesktop/Notifications";
constexpr char kLauncherEntry[] = "com.canonical.Unity.LauncherEntry";
// The theme icon the desktop entry names.
constexpr char kIconName[] = "sorvel";
// The notices whose choices are kept while the server has not said that they closed.
constexpr std::size_t kNoticesKept = 16;

// The launcher entry's object path, made of the application's id: "/org/example/sorvel/LauncherEntry".
QString LauncherPath(const QString& app_id) {
  QString path;
  for (const QString& part : app_id.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
    QString element = part;
    // An object path's elements hold only ASCII letters, digits and underscores.
    for (QChar& c : element) {
      if (!(c.isDigit() || c == QLatin1Char('_') || (c.unicode() < 0x80 && c.isLetter()))) c = QLatin1Char('_');
    }
    path += QLatin1Char('/') + element;
  }
  return path + QStringLiteral("/LauncherEntry");
}

class DesktopNotifier : public QObject, public Notifier {
  Q_OBJECT

 public:
  DesktopNotifier() : progress_([this](double part, bool visible) { SendLauncherEntry(part, visible); }) {}
  ~DesktopNotifier() override { EndProgress(); }

  void Notify(Notice notice) override {
    QDBusConnection& bus = Bus();
    if (!bus.isConnected()) {
      tray_.Show(notice);
      return;
    }
    WatchServer(bus);
    QStringList actions;
    for (const NoticeAction& action : notice.actions) actions << action.key << action.label;
    QVariantMap hints;
    const QString app_id = QGuiApplication::desktopFileName();
    if (!app_id.isEmpty()) hints.insert(QStringLiteral("desktop-entry"), app_id);
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kNotifications), QLatin1String(kNotificationsPath),
                                                       QLatin1String(kNotifications), QStringLiteral("Notify"));
    call << ApplicationInfo().product_name << 0U << QLatin1String(kIconName) << notice.heading << notice.text
         << actions << hints << -1;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, notice = std::move(notice)](QDBusPendingCallWatcher* finished) mutable {
              finished->deleteLater();
              const QDBusPendingReply<uint> reply = *finished;
              // No server on the bus, and none it can start.
              if (reply.isError()) {
                tray_.Show(notice);
                return;
              }
              shown_.emplace_back(reply.value(), std::move(notice.actions));
              if (shown_.size() > kNoticesKept) shown_.pop_front();
            });
  }

  void ShowProgress(double part) override { progress_.Show(part); }

  void EndProgress() override { progress_.End(); }

 private slots:
  void ActionInvoked(uint id, const QString& key) {
    const auto notice = std::find_if(shown_.begin(), shown_.end(), [id](const auto& n) { return n.first == id; });
    if (notice == shown_.end()) return;
    for (const NoticeAction& action : notice->second) {
      if (action.key != key || !action.chosen) continue;
      // Copied: the choice may show a box, during which the server says that the notice closed.
      const std::function<void()> chosen = action.chosen;
      chosen();
      return;
    }
  }

  void NotificationClosed(uint id, uint /*reason*/) {
    std::erase_if(shown_, [id](const auto& n) { return n.first == id; });
  }

 private:
  // Connected on first use, so that a program that never runs a copy never touches the bus.
  QDBusConnection& Bus() {
    if (!bus_) bus_ = QDBusConnection::sessionBus();
    return *bus_;
  }

  void WatchServer(QDBusConnection& bus) {
    if (watching_) return;
    watching_ = true;
    const QString service = QLatin1String(kNotifications);
    const QString path = QLatin1String(kNotificationsPath);
    bus.connect(service, path, service, QStringLiteral("ActionInvoked"), this, SLOT(ActionInvoked(uint, QString)));
    bus.connect(service, path, service, QStringLiteral("NotificationClosed"), this,
                SLOT(NotificationClosed(uint, uint)));
  }

  void SendLauncherEntry(double part, bool visible) {
    // The entry is known by the desktop file's name; without one there is no entry to show it.
    const QString app_id = QGuiApplication::desktopFileName();
    if (app_id.isEmpty()) return;
    QDBusConnection& bus = Bus();
    if (!bus.isConnected()) return;
    QDBusMessage update =
        QDBusMessage::createSignal(LauncherPath(app_id), QLatin1String(kLauncherEntry), QStringLiteral("Update"));
    const QVariantMap properties{{QStringLiteral("progress"), part}, {QStringLiteral("progress-visible"), visible}};
    update << QStringLiteral("application://%1.desktop").arg(app_id) << properties;
    bus.send(update);
  }

  std::optional<QDBusConnection> bus_;
  bool watching_ = false;
  TrayNotice tray_;
  std::deque<std::pair<uint, std::vector<NoticeAction>>> shown_;  ///< by the server's ids, oldest first
  ProgressPacer progress_;
};

}  // namespace

std::unique_ptr<Notifier> MakeDesktopNotifier() { return std::make_unique<DesktopNotifier>(); }

}  // namespace sorvel::platform

#include "dbus_notifier.moc"
