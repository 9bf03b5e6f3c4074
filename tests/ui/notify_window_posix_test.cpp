#include <QAction>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QFile>
#include <QPointer>
#include <QVariantMap>
#include <deque>

#include "desktop/qt_text.h"
#include "ui/file_list.h"
#include "window_fixture.h"

using namespace sorvel;
using namespace sorvel::ui;
using namespace sorvel::ui::test;

namespace {

constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kPath[] = "/org/freedesktop/Notifications";
// The desktop file the program is known by, as main() names it.
constexpr char kAppId[] = "org.example.sorvel";

// A notification server of the freedesktop interface, on a connection of its own to the test's
// private session bus; it also hears the launcher entry's signals.
class NotificationServer : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  struct Shown {
    QString app_name;
    QString icon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
  };
  struct Update {
    QString path;
    QString app_uri;
    QVariantMap properties;
  };

  NotificationServer() : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("server"))) {}
  ~NotificationServer() override { QDBusConnection::disconnectFromBus(QStringLiteral("server")); }

  /// False when the bus has a notification server already: the test runs on the user's bus.
  bool Start() {
    return bus_.isConnected() && bus_.registerObject(QLatin1String(kPath), this, QDBusConnection::ExportAllSlots) &&
           bus_.registerService(QLatin1String(kService)) &&
           bus_.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                        QStringLiteral("Update"), this, SLOT(LauncherUpdate(QString, QVariantMap, QDBusMessage)));
  }

  /// The user chose the action `key` of the notice `id`.
  void Invoke(uint id, const QString& key) {
    QDBusMessage signal =
        QDBusMessage::createSignal(QLatin1String(kPath), QLatin1String(kService), QStringLiteral("ActionInvoked"));
    signal << id << key;
    bus_.send(signal);
  }

  /// Once a call from the window's connection has come back, what it sent before has been handled.
  static bool RoundTrip() {
    const QDBusPendingReply<QString> reply = QDBusConnection::sessionBus().asyncCall(
        QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kService),
                                       QStringLiteral("Ping")));
    return QTest::qWaitFor([&] { return reply.isFinished(); }, 20000) && reply.isValid() && reply.value() == QStringLiteral("pong");
  }

  QList<Shown> shown;
  QList<Update> updates;

 public slots:
  uint Notify(const QString& app_name, uint, const QString& app_icon, const QString& summary, const QString& body,
              const QStringList& actions, const QVariantMap& hints, int) {
    shown << Shown{app_name, app_icon, summary, body, actions, hints};
    return static_cast<uint>(100 + shown.size());
  }
  QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }
  void CloseNotification(uint) {}
  QString Ping() { return QStringLiteral("pong"); }

 private slots:
  void LauncherUpdate(const QString& app_uri, const QVariantMap& properties, const QDBusMessage& message) {
    updates << Update{message.path(), app_uri, properties};
  }

 private:
  QDBusConnection bus_;
};

// Presses the next button of each message box as it comes up, in order, and keeps their texts.
class BoxAnswers {
 public:
  explicit BoxAnswers(std::deque<QMessageBox::StandardButton> buttons) : buttons_(std::move(buttons)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || box == last_ || buttons_.empty()) return;
      last_ = box;
      texts << box->text();
      box->button(buttons_.front())->click();
      buttons_.pop_front();
    });
    timer_.start();
  }
  bool done() const { return buttons_.empty(); }
  QStringList texts;

 private:
  std::deque<QMessageBox::StandardButton> buttons_;
  QTimer timer_;
  QPointer<QMessageBox> last_;
};

// A source folder of two files, an empty destination, and the window with the settings given.
class NoticeFixture {
  QTemporaryDir dir_;

 public:
  explicit NoticeFixture(const QString& options)
      : src(dir_.filePath(QStringLiteral("src"))), dst(dir_.filePath(QStringLiteral("dst"))) {
    QDir().mkpath(src);
    QDir().mkpath(dst);
    for (const char* name : {"a.jpg", "b.jpg"}) WriteBytes(src + QLatin1Char('/') + QLatin1String(name), name);
    window_ = std::make_unique<WindowFixture>(QStringLiteral("[Sorvel]\nPath=%1\n[DirTo]\nDirTo=%2\n[Option]\n%3")
                                                  .arg(src, dst, options));
  }

  WindowFixture& f() { return *window_; }
  void SelectAllAndStart() {
    auto* files = f().Find<FileList>(QStringLiteral("fil_File_01"));
    files->setFocus();
    QTest::keyClick(files, Qt::Key_A, Qt::ControlModifier);
    f().Find<QPushButton>(QStringLiteral("cmd_Start"))->click();
  }
  QStringList Copies() const { return QDir(dst).entryList(QDir::Files); }

  const QString src;
  const QString dst;

 private:
  std::unique_ptr<WindowFixture> window_;
};

// Another window of the desktop takes the focus, as when the user works elsewhere during a run.
class OtherWindow {
 public:
  OtherWindow() {
    widget_.setWindowTitle(QStringLiteral("other"));
    widget_.show();
    widget_.activateWindow();
  }
  bool active() { return QTest::qWaitForWindowActive(&widget_); }

 private:
  QWidget widget_;
};

}  // namespace

class NotifyWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    InitWindowTests();
    QGuiApplication::setDesktopFileName(QLatin1String(kAppId));
    server_ = std::make_unique<NotificationServer>();
    if (!server_->Start()) QFAIL("no private session bus to serve notifications on: run under dbus-run-session");
  }
  void cleanupTestCase() { server_.reset(); }
  void init() {
    server_->shown.clear();
    server_->updates.clear();
  }

  // With the option on, a run that ends while another window is active is told with its summary
  // and two choices: one opens the destination, the other undoes the run as the ツール menu does.
  void aRunEndedUnwatchedIsToldAndItsChoicesAct() {
    NoticeFixture run(QStringLiteral("Notify=1\n"));
    OtherWindow other;
    QVERIFY(other.active());
    run.SelectAllAndStart();
    QCOMPARE(run.Copies().size(), 2);
    QTRY_COMPARE(server_->shown.size(), 1);
    const NotificationServer::Shown& shown = server_->shown.front();
    QCOMPARE(shown.app_name, QStringLiteral("Sorvel"));
    QCOMPARE(shown.icon, QStringLiteral("sorvel"));
    QCOMPARE(shown.summary, QStringLiteral("コピーが終わりました"));
    QCOMPARE(shown.body, QStringLiteral("コピー 2 件 (番号付き 0 件)、対象外 0 件、失敗 0 件"));
    QCOMPARE(shown.actions, (QStringList{QStringLiteral("open-folder"), QStringLiteral("フォルダを開く"),
                                         QStringLiteral("undo"), QStringLiteral("元に戻す")}));
    QCOMPARE(shown.hints.value(QStringLiteral("desktop-entry")).toString(), QLatin1String(kAppId));

    server_->Invoke(101, QStringLiteral("open-folder"));
    QTRY_COMPARE(run.f().opened(), QStringList{run.dst});

    // The undo asks first, then removes the run's copies and says so.
    BoxAnswers answers({QMessageBox::Yes, QMessageBox::Ok});
    server_->Invoke(101, QStringLiteral("undo"));
    QTRY_VERIFY(answers.done());
    QCOMPARE(answers.texts.size(), 2);
    QVERIFY2(answers.texts[0].contains(QStringLiteral("コピー 2 件を削除して、この実行を元に戻しますか？")),
             qPrintable(answers.texts[0]));
    QVERIFY2(answers.texts[1].contains(QStringLiteral("コピー 2 件を削除しました")), qPrintable(answers.texts[1]));
    QCOMPARE(run.Copies(), QStringList());
  }

  // No notice without the option, nor for a short run the user watched in the window; a run that
  // copied nothing offers no undo.
  void toldOnlyWithTheOptionAndWhenUnwatched_data() {
    QTest::addColumn<QString>("options");
    QTest::addColumn<bool>("window_active");
    QTest::addColumn<bool>("copied_before");
    QTest::addColumn<QStringList>("actions");  // of the notice; empty: none is shown
    const QStringList both{QStringLiteral("open-folder"), QStringLiteral("フォルダを開く"), QStringLiteral("undo"),
                           QStringLiteral("元に戻す")};
    QTest::newRow("option_off_unwatched") << QStringLiteral("Notify=0\n") << false << false << QStringList();
    QTest::newRow("option_on_watched_short") << QStringLiteral("Notify=1\n") << true << false << QStringList();
    QTest::newRow("option_on_unwatched") << QStringLiteral("Notify=1\n") << false << false << both;
    QTest::newRow("option_on_nothing_copied")
        << QStringLiteral("Notify=1\nSkipSame=1\n") << false << true << both.mid(0, 2);
  }
  void toldOnlyWithTheOptionAndWhenUnwatched() {
    QFETCH(QString, options);
    QFETCH(bool, window_active);
    QFETCH(bool, copied_before);
    QFETCH(QStringList, actions);
    NoticeFixture run(options);
    if (copied_before) {
      run.SelectAllAndStart();
      QVERIFY(NotificationServer::RoundTrip());
      server_->shown.clear();
    }
    OtherWindow other;
    QVERIFY(other.active());
    if (window_active) {
      run.f().window().activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&run.f().window()));
    }
    run.SelectAllAndStart();
    QVERIFY(NotificationServer::RoundTrip());
    if (actions.isEmpty()) {
      QCOMPARE(server_->shown.size(), 0);
    } else {
      QCOMPARE(server_->shown.size(), 1);
      QCOMPARE(server_->shown.front().actions, actions);
    }
  }

  // During a run the taskbar entry shows its progress, with the option off too, and none once it
  // has ended.
  void theTaskbarEntryFollowsARun() {
    NoticeFixture run(QStringLiteral("Notify=0\n"));
    run.SelectAllAndStart();
    QTRY_VERIFY(!server_->updates.isEmpty() &&
                !server_->updates.back().properties.value(QStringLiteral("progress-visible")).toBool());
    const QList<NotificationServer::Update>& updates = server_->updates;
    QVERIFY(updates.size() >= 2);
    double last = 0;
    for (qsizetype i = 0; i < updates.size(); ++i) {
      QCOMPARE(updates[i].path, QStringLiteral("/org/example/sorvel/LauncherEntry"));
      QCOMPARE(updates[i].app_uri, QStringLiteral("application://org.example.sorvel.desktop"));
      // Shown at every update but the last.
      QCOMPARE(updates[i].properties.value(QStringLiteral("progress-visible")).toBool(), i + 1 < updates.size());
      if (i + 1 == updates.size()) break;
      const double progress = updates[i].properties.value(QStringLiteral("progress")).toDouble();
      QVERIFY(progress >= last && progress <= 1.0);
      last = progress;
    }
    QCOMPARE(updates.front().properties.value(QStringLiteral("progress")).toDouble(), 0.0);
    QCOMPARE(run.Copies().size(), 2);
  }

 private:
  std::unique_ptr<NotificationServer> server_;
};

QTEST_MAIN(NotifyWindowTest)
#include "notify_window_posix_test.moc"
