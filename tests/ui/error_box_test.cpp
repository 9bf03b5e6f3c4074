/*
 * Opens the real error box and answers it from a timer callback, checking its text, its buttons
 * and the Escape key. `ShowErrMsg` returns after the box is closed, so the callback has to be
 * queued before the call.
 */
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "recording_shell.h"
#include "ui/error_box.h"

using sorvel::test::RecordingShell;

class ErrorBoxTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void showsTheReportWithHelpThatKeepsTheBoxOpen() {
    sorvel::ui::ErrorBox box(QStringLiteral("/opt/sorvel/Sorvel.html"), shell_);
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool open_after_help = false;
    // Runs inside the box's own event loop and copies what it shows, because the box is gone when
    // the comparisons below run.
    QTimer::singleShot(0, [&] {
      auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(shown != nullptr);
      title = shown->windowTitle();
      text = shown->text();
      icon = shown->icon();
      shown->button(QMessageBox::Help)->click();
      // Handles pending events first, so a close queued by the Help click would show in
      // `isVisible()`.
      QApplication::processEvents();
      open_after_help = shown->isVisible();
      shown->button(QMessageBox::Ok)->click();
    });
    box.ShowErrMsg(-5, u"frm_Main.cmd_Start", u"ディスクがいっぱいです", u"28");
    QCOMPARE(title, QStringLiteral("Sorvel Error"));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(text, QStringLiteral("Error\r\n\r\nNumber : -5\r\nSource : frm_Main.cmd_Start\r\n"
                                  "Description : \r\nディスクがいっぱいです\r\nLastDllError : \r\n28\r\n"));
    QVERIFY(open_after_help);
    QCOMPARE(shell_.opened, QStringList{QStringLiteral("/opt/sorvel/Sorvel.html")});
  }

  void escapeClosesTheBox() {
    sorvel::ui::ErrorBox box(QStringLiteral("/opt/sorvel/Sorvel.html"), shell_);
    QTimer::singleShot(0, [] {
      QWidget* shown = QApplication::activeModalWidget();
      QVERIFY(shown != nullptr);
      QTest::keyClick(shown, Qt::Key_Escape);
    });
    // Empty texts and number 0 still show a box, counted once.
    box.ShowErrMsg(0, u"", u"", u"");
    QCOMPARE(box.shown(), 1);
  }

 private:
  RecordingShell shell_;
};

QTEST_MAIN(ErrorBoxTest)
#include "error_box_test.moc"
