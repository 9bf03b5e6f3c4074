/*
 * Checks where the help page is looked for and what the user is told when it cannot be opened. The
 * search is tested on empty files in a temporary folder, the failure through a window whose shell
 * refuses to open anything. Message boxes block their caller, so the helpers that answer them are
 * started before the action that opens the box.
 */
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "desktop/app_info.h"
#include "desktop/shell.h"
#include "window_fixture.h"

using sorvel::platform::HelpFilePathFor;
using namespace sorvel::ui;
using namespace sorvel::ui::test;

namespace {

// Closes the next message box titled `title` with OK once it is open, recording what it showed.
void AnswerBoxTitled(const QString& title, SeenBox* seen) {
  // Polls every 10 ms until the wanted box is the active modal one. `seen` is written from the
  // timer, so it must outlive the wait.
  auto* timer = new QTimer(qApp);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, title, seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // Passes over boxes with another title, so an error report on screen is left for its own
    // helper.
    if (box == nullptr || box->windowTitle() != title) return;
    // Stops before the click so that the box is answered once; `deleteLater` is needed because the
    // timer's own signal is still being handled.
    timer->stop();
    timer->deleteLater();
    seen->shown = true;
    seen->text = box->text();
    seen->title = box->windowTitle();
    seen->icon = box->icon();
    for (QAbstractButton* b : box->buttons()) seen->buttons << b->text();
    box->button(QMessageBox::Ok)->click();
  });
  timer->start();
}

}  // namespace

class HelpTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() { InitWindowTests(); }

  // Files under a temporary folder: the program lies in "bin", the data folders are "share"
  // (its installation's) and "system".
  void pageIsFoundBesideTheProgramElseInTheDataFolders_data() {
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("expected");
    QTest::newRow("portable copy: beside the program first")
        << QStringList{"bin/Sorvel.html", "share/sorvel/Sorvel.html"} << "bin/Sorvel.html";
    QTest::newRow("installed: the installation's data folder")
        << QStringList{"share/sorvel/Sorvel.html", "system/sorvel/Sorvel.html"}
        << "share/sorvel/Sorvel.html";
    QTest::newRow("only the system's data folder")
        << QStringList{"system/sorvel/Sorvel.html"} << "system/sorvel/Sorvel.html";
    // The trailing slash makes the test create a folder by that name; the search must pass it by
    // and take the file under "system".
    QTest::newRow("a folder by the page's name is no page")
        << QStringList{"share/sorvel/Sorvel.html/", "system/sorvel/Sorvel.html"}
        << "system/sorvel/Sorvel.html";
    QTest::newRow("nowhere: beside the program") << QStringList{} << "bin/Sorvel.html";
  }
  void pageIsFoundBesideTheProgramElseInTheDataFolders() {
    QFETCH(QStringList, existing);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QDir root(dir.path());
    root.mkpath(QStringLiteral("bin"));
    for (const QString& path : existing) {
      if (path.endsWith(u'/')) {
        QVERIFY(root.mkpath(path));
        continue;
      }
      // Creates the parent folders first, since opening a file for writing does not create them.
      // The file stays empty: its existence is all the search needs.
      QVERIFY(root.mkpath(QFileInfo(path).path()));
      QFile file(root.filePath(path));
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // The order of the data folders is their rank: "share" is given before "system" and wins when
    // both hold a page.
    QCOMPARE(HelpFilePathFor(root.filePath(QStringLiteral("bin")),
                             {root.filePath(QStringLiteral("share")),
                              root.filePath(QStringLiteral("system"))}),
             root.filePath(expected));
  }

  // The offscreen platform, like a desktop without xdg-open, has nothing to open a page with, and
  // the desktop's opener says so.
  void desktopOpenerReportsAPageItCannotOpen() {
    QTemporaryDir dir;
    QFile page(dir.filePath(QStringLiteral("Sorvel.html")));
    QVERIFY(page.open(QIODevice::WriteOnly));
    QVERIFY(!sorvel::platform::Shell().Open(page.fileName()));
  }

  void pageThatCannotBeOpenedSaysSoAndWhereItLies_data() {
    QTest::addColumn<bool>("from_error_report");
    QTest::newRow("Help menu") << false;
    QTest::newRow("Help button of the error report") << true;
  }
  void pageThatCannotBeOpenedSaysSoAndWhereItLies() {
    QFETCH(bool, from_error_report);
    WindowFixture f;
    // The shell still records each attempt, which the last comparison reads.
    f.shell().open_succeeds = false;
    SeenBox seen;
    // Waits by title because the error report path has two boxes open at once: the report, and
    // above it the message this helper answers.
    AnswerBoxTitled(QStringLiteral("Sorvel"), &seen);
    if (from_error_report) {
      SeenBox report;
      AnswerNextBox(QMessageBox::Ok, &report, /*press_help_first=*/true);
      f.context().Reporter().ShowErrMsg(1, u"frm_Main.cmd_Start_Click", u"失敗", u"0");
      // The report must still be open after its Help button failed to show the page.
      QVERIFY(report.open_after_help);
    } else {
      f.window().findChild<QAction*>(QStringLiteral("mnu_Help_Help"))->trigger();
    }
    QVERIFY(seen.shown);
    QCOMPARE(seen.text, QStringLiteral("ﾍﾙﾌﾟを表示できません。 ﾍﾙﾌﾟのﾍﾟｰｼﾞを開くﾌﾟﾛｸﾞﾗﾑが見つかりません。\r\n"
                                       "ﾍﾙﾌﾟのﾍﾟｰｼﾞ : ") +
                            f.folder() + QStringLiteral("/Sorvel.html"));
    QCOMPARE(seen.icon, QMessageBox::Information);
    QCOMPARE(seen.buttons, QStringList{QStringLiteral("OK")});
    // One entry means that the page was tried once, with the same path the message names.
    QCOMPARE(f.opened(), QStringList{f.folder() + QStringLiteral("/Sorvel.html")});
  }
};

QTEST_MAIN(HelpTest)
#include "help_test.moc"
