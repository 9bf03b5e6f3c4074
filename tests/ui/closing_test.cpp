/*
 * Drives the main window through a fixture to check that the settings are written once however it
 * is closed, and that its minimum size and layout hold on resize. The closing test runs once per
 * data row, each with a fresh fixture, so the write count starts at zero. Expected sizes are given
 * in twips and converted to pixels by the window's own scale.
 */
#include <QAction>
#include <QFrame>
#include <QLabel>

#include "ui/layout.h"
#include "window_fixture.h"

using namespace sorvel;
using namespace sorvel::ui;
using namespace sorvel::ui::test;

class ClosingTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { InitWindowTests(); }

  void everyWayOfClosingWritesTheSettingsOnce_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("close box") << "close";
    QTest::newRow("File Exit") << "exit";
    QTest::newRow("Ctrl+Q") << "ctrl-q";
    QTest::newRow("session ends") << "quit";
  }
  void everyWayOfClosingWritesTheSettingsOnce() {
    QFETCH(QString, way);
    WindowFixture f;
    MainWindow& w = f.window();
    w.activateWindow();
    // Qt matches a shortcut such as Ctrl+Q only while its window is active.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(f.context().settings_writes(), 0);
    if (way == QLatin1String("close")) {
      QVERIFY(w.close());
    } else if (way == QLatin1String("exit")) {
      w.findChild<QAction*>(QStringLiteral("mnu_File_Exit"))->trigger();
    } else if (way == QLatin1String("ctrl-q")) {
      QTest::keyClick(&w, Qt::Key_Q, Qt::ControlModifier);
    } else {
      // Emits the signal directly without ending the process, so the checks below can still run.
      QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection);
    }
    QCOMPARE(f.context().settings_writes(), 1);
    if (way != QLatin1String("quit")) QVERIFY(!w.isVisible());
    // Whatever follows, the settings are not written a second time.
    w.close();
    QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection);
    QCOMPARE(f.context().settings_writes(), 1);
  }

  void windowKeepsItsMinimumAndLaysOutOnResize() {
    WindowFixture f;
    MainWindow& w = f.window();
    const Twips& t = w.twips();
    // resize() takes a size without the frame, while the minimum checked below includes it.
    const QSize decoration = w.frameGeometry().size() - w.geometry().size();
    w.resize(100, 100);
    QTest::qWait(20);
    QCOMPARE(w.frameGeometry().width(), t.ToPxX(kMinOuterWidth));
    QCOMPARE(w.frameGeometry().height(), t.ToPxY(2 * kDesignCommandHeight));
    w.resize(t.ToPxX(12000) - decoration.width(), t.ToPxY(9000) - decoration.height());
    QTest::qWait(20);
    // The status panels and the right source frame follow the new width.
    auto* panel1 = f.Find<QLabel>(QStringLiteral("bar_StatusBar_01_Panel(1)"));
    // The panel may take what the central widget's width leaves after two fixed panels and 300
    // twips.
    QCOMPARE(panel1->maximumWidth(),
             t.ToPxX(t.FromPxX(w.centralWidget()->width()) - 2 * kStatusPanelWidth - 300));
    QCOMPARE(f.Find<QLabel>(QStringLiteral("bar_StatusBar_01_Panel(2)"))->width(), t.ToPxX(kStatusPanelWidth));
    auto* select = f.Find<QFrame>(QStringLiteral("pic_fra_Select"));
    auto* right = f.Find<QFrame>(QStringLiteral("pic_fra_File(1)"));
    // QRect::right() is left + width - 1: a frame at 0 that is 100 wide gives 99, so 1 is added to
    // reach its edge.
    QCOMPARE(right->geometry().right() + 1, select->width() - t.ToPxX(100));
    auto* grid_frame = f.Find<QFrame>(QStringLiteral("pic_fra_FileChg_Sub(1)"));
    QCOMPARE(grid_frame->y(), f.Find<QFrame>(QStringLiteral("pic_fra_FileChg_Sub(0)"))->geometry().bottom() + 1);
  }
};

QTEST_MAIN(ClosingTest)
#include "closing_test.moc"
