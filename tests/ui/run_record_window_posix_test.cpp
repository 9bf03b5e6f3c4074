#include <sys/resource.h>

#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <cerrno>
#include <csignal>

#include "ui/file_list.h"
#include "window_fixture.h"

using namespace sorvel;
using namespace sorvel::ui;
using namespace sorvel::ui::test;

// The run log's cases that need a POSIX mechanism: the size limit of a process's files.
class RunRecordWindowPosixTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { InitWindowTests(); }

  // A log that cannot be written on while the run goes on (here past the files' size limit, which
  // only the log reaches) is reported once, on the window's thread, and the copies go on.
  void aLogThatFailsDuringTheRunIsReportedOnceAndTheCopiesGoOn() {
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("src"));
    const QString dst = dir.filePath(QStringLiteral("dst"));
    QDir().mkpath(src);
    QDir().mkpath(dst);
    // The lines of 2,000 files pass 64 KiB; each copy is one byte.
    for (int i = 0; i < 2000; ++i) WriteBytes(src + QStringLiteral("/f%1.txt").arg(i, 4, 10, QLatin1Char('0')), "x");
    WindowFixture f(QStringLiteral("[Sorvel]\nPath=%1\n[DirTo]\nDirTo=%2\n").arg(src, dst));
    rlimit saved{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 64 * 1024;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    auto restore = qScopeGuard([&] {
      ::setrlimit(RLIMIT_FSIZE, &saved);
      std::signal(SIGXFSZ, old_handler);
    });
    QStringList reports;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&reports] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || box->objectName() != QStringLiteral("msg_Box")) return;
      reports << box->text();
      box->button(QMessageBox::Ok)->click();
    });
    answer.start();
    auto* files = f.Find<FileList>(QStringLiteral("fil_File_01"));
    files->setFocus();
    QTest::keyClick(files, Qt::Key_A, Qt::ControlModifier);
    f.Find<QPushButton>(QStringLiteral("cmd_Start"))->click();
    restore.dismiss();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);
    QCOMPARE(reports.size(), 1);
    QVERIFY2(reports[0].contains(QStringLiteral("Number : %1").arg(EFBIG)), qPrintable(reports[0]));
    QCOMPARE(QDir(dst).entryList(QDir::Files).size(), 2000);
    QVERIFY(f.Find<QPushButton>(QStringLiteral("cmd_Start"))->isVisible());
  }
};

QTEST_MAIN(RunRecordWindowPosixTest)
#include "run_record_window_posix_test.moc"
