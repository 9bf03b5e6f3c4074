#include <QCoreApplication>
#include <QProcess>
#include <QtTest>
#include <cstdio>

#include "desktop/instance_mailbox.h"
#include "desktop/single_instance.h"

using sorvel::platform::InstanceMailbox;
using sorvel::platform::PrivateInstanceFolder;
using sorvel::platform::SingleInstance;

namespace {

// The test program started again as another instance: "--hold" takes the lock, says whether it
// got it and keeps it until killed; "--send" hands the rest of its arguments to the running one.
int InstanceMain(const QStringList& arguments) {
  if (arguments.value(1) == QStringLiteral("--send")) return InstanceMailbox::Send(arguments.mid(2)) ? 0 : 1;
  SingleInstance lock;
  std::puts(lock.Failed() ? "failed" : lock.AnotherInstanceRuns() ? "another" : "held");
  std::fflush(stdout);
  if (lock.Failed() || lock.AnotherInstanceRuns()) return 0;
  return QCoreApplication::exec();
}

}  // namespace

class SingleInstanceTest : public QObject {
  Q_OBJECT

  // Another instance of this program; its first line says how its start went.
  static std::unique_ptr<QProcess> Start(const QStringList& arguments) {
    auto process = std::make_unique<QProcess>();
    process->start(QCoreApplication::applicationFilePath(), arguments);
    return process;
  }
  // waitForFinished is false for a process that has finished already.
  static bool Finished(QProcess& process) {
    return process.state() == QProcess::NotRunning || process.waitForFinished(5000);
  }
  static QByteArray FirstLine(QProcess& process) {
    while (!process.canReadLine() && process.waitForReadyRead(5000)) {
    }
    return process.readLine().trimmed();
  }

 private Q_SLOTS:
  void aSecondStartFindsTheFirstInItsOwnProcessAndInAnother() {
    SingleInstance first;
    QVERIFY2(!first.Failed(), qPrintable(first.failure()));
    QVERIFY(!first.AnotherInstanceRuns());
    SingleInstance second;
    QVERIFY(second.AnotherInstanceRuns());
    const auto other = Start({QStringLiteral("--hold")});
    QCOMPARE(FirstLine(*other), QByteArray("another"));
    QVERIFY(Finished(*other));
  }

  void aKilledInstanceLeavesNoLockBehind() {
    const auto holder = Start({QStringLiteral("--hold")});
    QCOMPARE(FirstLine(*holder), QByteArray("held"));
    QVERIFY(SingleInstance().AnotherInstanceRuns());
    holder->kill();
    QVERIFY(Finished(*holder));
    SingleInstance after;
    QVERIFY(!after.AnotherInstanceRuns());
    QVERIFY(!after.Failed());
  }

  void aSecondStartHandsItsPathsToTheFirst() {
    QVERIFY(PrivateInstanceFolder().failure.isEmpty());
    QVERIFY(PrivateInstanceFolder().path.startsWith(QStringLiteral("\\\\.\\pipe\\Sorvel-S-")));
    QStringList delivered;
    InstanceMailbox mailbox([&](const QStringList& paths) { delivered = paths; });
    const QStringList paths{QStringLiteral("C:\\写真\\二〇二六年 一月.jpg"), QStringLiteral("D:\\")};
    const auto sender = Start(QStringList{QStringLiteral("--send")} + paths);
    QTRY_COMPARE_WITH_TIMEOUT(delivered, paths, 10000);
    QVERIFY(Finished(*sender));
    QCOMPARE(sender->exitCode(), 0);
  }
};

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // The arguments as the system holds them, in UTF-16: argv has them in the ANSI code page.
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.value(1).startsWith(QStringLiteral("--"))) return InstanceMain(arguments);
  SingleInstanceTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "single_instance_win32_test.moc"
