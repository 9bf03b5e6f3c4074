#include <QAction>
#include <QDateTime>
#include <QHeaderView>
#include <QScreen>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QHelpEvent>

#include <deque>

#include "desktop/qt_text.h"
#include "local_zone.h"
#include "records/run_log.h"
#include "ui/file_list.h"
#include "ui/panel_label.h"
#include "window_fixture.h"

using namespace sorvel;
using namespace sorvel::ui;
using namespace sorvel::ui::test;

namespace {

QStringList Entries(const QString& folder) {
  QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
  names.sort();
  return names;
}

// Handles the modal windows that come up one after another, each with the next step; each step
// sees the window and what it showed is kept.
class ModalSteps {
 public:
  explicit ModalSteps(std::deque<std::function<void(QWidget*)>> steps) : steps_(std::move(steps)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr || modal == last_ || steps_.empty()) return;
      last_ = modal;
      if (auto* box = qobject_cast<QMessageBox*>(modal)) texts << box->text();
      auto step = std::move(steps_.front());
      steps_.pop_front();
      step(modal);
    });
    timer_.start();
  }
  bool done() const { return steps_.empty(); }
  QStringList texts;

 private:
  std::deque<std::function<void(QWidget*)>> steps_;
  QTimer timer_;
  QPointer<QWidget> last_;  ///< a box at the address of a deleted one is another box
};

std::function<void(QWidget*)> Press(QMessageBox::StandardButton button) {
  return [button](QWidget* w) { qobject_cast<QMessageBox*>(w)->button(button)->click(); };
}

// A source folder of three files, a destination holding the copy of a.txt's plain name, and the
// options given; the [Option] section is left out when there are none. The paths are in the
// system's form, as the window shows them.
class RecordFixture {
  // A short name, so that the undo's list can show its paths whole even on a small screen.
  QTemporaryDir dir_{QDir::tempPath() + QStringLiteral("/r-XXXXXX")};

 public:
  explicit RecordFixture(const QString& options, const QString& destination = QStringLiteral("dst"))
      : src(QDir::toNativeSeparators(dir_.filePath(QStringLiteral("src")))),
        dst(QDir::toNativeSeparators(dir_.filePath(destination))) {
    QDir().mkpath(src);
    QDir().mkpath(dst);
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) WriteBytes(src + QLatin1Char('/') + QLatin1String(name), name);
    window_ = std::make_unique<WindowFixture>(QStringLiteral("[Sorvel]\nPath=%1\n[DirTo]\nDirTo=%2\n").arg(src, dst) +
                                              (options.isEmpty() ? QString() : QStringLiteral("[Option]\n") + options));
    WriteBytes(dst + QLatin1Char('/') + Add() + QStringLiteral("a.txt"), "existing");
  }

  WindowFixture& f() { return *window_; }
  QString Add() { return platform::ToQ(f().state().va_str_AddDirStr); }
  QLabel* panel1() { return f().Find<QLabel>(QStringLiteral("bar_StatusBar_01_Panel(1)")); }
  QAction* item(const char* name) { return f().Find<QAction>(QLatin1String(name)); }
  void SelectAllAndStart() {
    auto* files = f().Find<FileList>(QStringLiteral("fil_File_01"));
    files->setFocus();
    QTest::keyClick(files, Qt::Key_A, Qt::ControlModifier);
    f().Find<QPushButton>(QStringLiteral("cmd_Start"))->click();
  }
  /// The runs logged so far, oldest first.
  std::vector<platform::LoggedRun> Logged() { return platform::ListRunLogs(platform::RunLogFolder()); }

  const QString src;
  const QString dst;

 private:
  std::unique_ptr<WindowFixture> window_;
};

// What the undo's list showed.
struct ListedRuns {
  QList<QStringList> rows;  ///< the texts of each row's columns
  QList<QStringList> tips;  ///< the tips of each row's columns
  QList<int> widths;        ///< of the columns
  QList<int> needed;        ///< the width each column's texts need
  int dialog_width = 0;
  Qt::TextElideMode elide = Qt::ElideNone;
  QString screenshot;  ///< the file name of the dialog's screenshot, when one is wanted
};

// Notes what the undo's list shows, then presses `button` of the dialog.
std::function<void(QWidget*)> ReadList(ListedRuns& seen, const char* button) {
  return [&seen, button](QWidget* dialog) {
    QCOMPARE(dialog->objectName(), QStringLiteral("frm_Undo"));
    if (!seen.screenshot.isEmpty()) SaveScreenshot(dialog, seen.screenshot);
    auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("lvw_Undo"));
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      QStringList texts;
      QStringList tips;
      for (int c = 0; c < list->columnCount(); ++c) {
        texts << list->topLevelItem(i)->text(c);
        tips << list->topLevelItem(i)->toolTip(c);
      }
      seen.rows << texts;
      seen.tips << tips;
    }
    for (int c = 0; c < list->columnCount(); ++c) seen.widths << list->header()->sectionSize(c);
    // What each column needs: the width it takes when sized to its texts.
    for (int c = 0; c < list->columnCount(); ++c) {
      list->resizeColumnToContents(c);
      seen.needed << list->header()->sectionSize(c);
    }
    seen.dialog_width = dialog->width();
    seen.elide = list->textElideMode();
    dialog->findChild<QPushButton*>(QLatin1String(button))->click();
  };
}

}  // namespace

class RunRecordWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { InitWindowTests(); }

  void summaryAfterEveryRunClearedAtTheNextStart() {
    RecordFixture r(QStringLiteral("RunSummary=1\n"));
    QVERIFY(r.f().Find<QAction>(QStringLiteral("mnu_Tool_Summary"))->isChecked());
    r.SelectAllAndStart();
    QCOMPARE(r.panel1()->text(), QStringLiteral("コピー 3 件 (番号付き 1 件)、対象外 0 件、失敗 0 件"));
    QString during_next = QStringLiteral("(not seen)");
    QObject::connect(r.f().Find<QProgressBar>(QStringLiteral("bar_ProgressBar_01")), &QProgressBar::valueChanged,
                     r.panel1(), [&] { during_next = r.panel1()->text(); }, Qt::SingleShotConnection);
    r.SelectAllAndStart();
    QCOMPARE(during_next, QString());
    QCOMPARE(r.panel1()->text(), QStringLiteral("コピー 3 件 (番号付き 3 件)、対象外 0 件、失敗 0 件"));
    // Turned off, the panel is empty, as without the option.
    r.f().Find<QAction>(QStringLiteral("mnu_Tool_Summary"))->trigger();
    QCOMPARE(r.panel1()->text(), QString());
    r.SelectAllAndStart();
    QCOMPARE(r.panel1()->text(), QString());
  }

  // A summary wider than panel 1 ends in an ellipsis, and its tip is the whole of it.
  void aSummaryThatDoesNotFitIsCutWithAnEllipsisAndShownWholeAsTip() {
    RecordFixture r(QStringLiteral("RunSummary=1\n"));
    r.SelectAllAndStart();
    auto* panel = qobject_cast<PanelLabel*>(r.panel1());
    QVERIFY(panel);
    const QString whole = panel->text();
    QCOMPARE(panel->ShownText(), whole);
    panel->setFixedWidth(panel->fontMetrics().horizontalAdvance(whole) / 2);
    QVERIFY(panel->ShownText().endsWith(QChar(0x2026)));
    QCOMPARE(panel->text(), whole);
    QHelpEvent hover(QEvent::ToolTip, QPoint(2, 2), panel->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(panel, &hover);
    QTRY_COMPARE(QToolTip::text(), whole);
  }

  // Out of the box every run is logged, and the undo of the last one takes its copies away; the
  // settings file that never named the log keeps it unnamed.
  void aSettingsFileWithoutOptionsLogsAndUndoes() {
    const sorvel::test::LocalZone tokyo("JST-9");
    RecordFixture r{QString()};
    QVERIFY(r.item("mnu_Tool_Log")->isChecked());
    r.SelectAllAndStart();
    const QString add = r.Add();
    QCOMPARE(Entries(r.dst), (QStringList{add + "a.txt", add + "a[001].txt", add + "b.txt", add + "c.txt"}));
    const std::vector<platform::LoggedRun> logged = r.Logged();
    QCOMPARE(logged.size(), std::size_t{1});
    QVERIFY(QDir(r.f().state_folder()).exists());

    ListedRuns listed;
    listed.screenshot = QStringLiteral("undo.png");
    ModalSteps steps({ReadList(listed, "cmd_Undo_OK"), Press(QMessageBox::Yes), Press(QMessageBox::Ok)});
    r.item("mnu_Tool_Undo")->trigger();
    QVERIFY(steps.done());
    // The start on the local clock, the copies made, and the whole paths, each column wide enough.
    const QString start = QDateTime::fromString(platform::ToQ(logged[0].time), Qt::ISODateWithMs)
                              .toOffsetFromUtc(9 * 3600)
                              .toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    QCOMPARE(listed.rows, (QList<QStringList>{{start, r.src, r.dst, QStringLiteral("3"), QStringLiteral("完了")}}));
    QCOMPARE(listed.tips[0][1], r.src);
    QCOMPARE(listed.tips[0][2], r.dst);
    for (int c = 0; c < listed.widths.size(); ++c) QVERIFY2(listed.widths[c] >= listed.needed[c], qPrintable(QString::number(c)));
    QCOMPARE(steps.texts[0], QStringLiteral("  コピー 3 件を削除して、この実行を元に戻しますか？  \r\n"));
    QCOMPARE(Entries(r.dst), QStringList{add + "a.txt"});

    // Undone, the run is not offered again.
    ModalSteps again({Press(QMessageBox::Ok)});
    r.item("mnu_Tool_Undo")->trigger();
    QVERIFY(again.done());
    QCOMPARE(again.texts, QStringList{QStringLiteral("  元に戻すコピーはありません  \r\n")});

    r.f().window().close();
    QCOMPARE(r.f().Setting(u"Option", u"RunLog"), WindowFixture::Missing());
  }

  // Turned off, the log is written no more, and the undo says how to have the next runs kept; the
  // settings file keeps it off.
  void withTheLogOffTheUndoSaysHowToKeepRuns() {
    RecordFixture r(QStringLiteral("RunLog=0\n"));
    QVERIFY(!r.item("mnu_Tool_Log")->isChecked());
    r.SelectAllAndStart();
    QCOMPARE(r.panel1()->text(), QString());
    QVERIFY(!QDir(r.f().state_folder()).exists());
    ModalSteps steps({Press(QMessageBox::Ok)});
    r.item("mnu_Tool_Undo")->trigger();
    QVERIFY(steps.done());
    QCOMPARE(steps.texts, QStringList{QStringLiteral(
                              "  実行は記録されていません  \r\n"
                              "  ツール → 「実行を記録する (元に戻す用)」 をオンにすると、次の実行から元に戻せます  \r\n")});
    r.f().window().close();
    QCOMPARE(r.f().Setting(u"Option", u"RunLog"), QStringLiteral("0"));
  }

  // A run that copied nothing has nothing to undo: the list leaves it out.
  void runsWithoutCopiesAreNotOffered() {
    RecordFixture r(QStringLiteral("SkipSame=1\n"));
    r.SelectAllAndStart();
    // Every file is there with the same content now: the second run copies none.
    r.SelectAllAndStart();
    QCOMPARE(r.Logged().size(), std::size_t{2});
    ListedRuns listed;
    ModalSteps steps({ReadList(listed, "cmd_Undo_Cancel")});
    r.item("mnu_Tool_Undo")->trigger();
    QVERIFY(steps.done());
    QCOMPARE(listed.rows.size(), 1);
    QCOMPARE(listed.rows[0][3], QStringLiteral("3"));
  }

  // A destination longer than the screen: its column takes what the screen leaves, the path is
  // shortened in its middle and its tip shows it whole.
  void aLongPathIsShortenedInTheMiddleWithTheWholeAsTip() {
    const QString deep = QStringLiteral("dst/") + QString(80, u'長') + QLatin1Char('/') + QString(100, u'x');
    RecordFixture r(QString(), deep);
    r.SelectAllAndStart();
    ListedRuns listed;
    listed.screenshot = QStringLiteral("undo_long_path.png");
    ModalSteps steps({ReadList(listed, "cmd_Undo_Cancel")});
    r.item("mnu_Tool_Undo")->trigger();
    QVERIFY(steps.done());
    QCOMPARE(listed.rows.size(), 1);
    QCOMPARE(listed.rows[0][2], r.dst);
    QCOMPARE(listed.tips[0][2], r.dst);
    QCOMPARE(listed.elide, Qt::ElideMiddle);
    QVERIFY(listed.widths[2] < listed.needed[2]);
    QVERIFY(listed.dialog_width <= r.f().window().screen()->availableGeometry().width());
    // The other columns keep their whole texts.
    for (int c : {0, 1, 3, 4}) QVERIFY2(listed.widths[c] >= listed.needed[c], qPrintable(QString::number(c)));
  }

  void undoOfTheLastLoggedRunAsksOnceAndKeepsWhatChanged() {
    RecordFixture r(QStringLiteral("RunLog=1\n"));
    r.SelectAllAndStart();
    const QString add = r.Add();
    QCOMPARE(Entries(r.dst), (QStringList{add + "a.txt", add + "a[001].txt", add + "b.txt", add + "c.txt"}));
    WriteBytes(r.dst + QLatin1Char('/') + add + QStringLiteral("c.txt"), "changed since");

    int runs_listed = 0;
    ModalSteps steps({[&](QWidget* dialog) {
                        QCOMPARE(dialog->objectName(), QStringLiteral("frm_Undo"));
                        runs_listed = dialog->findChild<QTreeWidget*>(QStringLiteral("lvw_Undo"))->topLevelItemCount();
                        dialog->findChild<QPushButton*>(QStringLiteral("cmd_Undo_OK"))->click();
                      },
                      Press(QMessageBox::Yes), Press(QMessageBox::Ok)});
    r.f().Find<QAction>(QStringLiteral("mnu_Tool_Undo"))->trigger();

    QVERIFY(steps.done());
    QCOMPARE(runs_listed, 1);
    QCOMPARE(steps.texts.size(), 2);
    QCOMPARE(steps.texts[0], QStringLiteral("  コピー 2 件を削除して、この実行を元に戻しますか？  \r\n"));
    QVERIFY(steps.texts[1].startsWith(QStringLiteral("  コピー 2 件を削除しました  \r\n")));
    QVERIFY(steps.texts[1].contains(add + QStringLiteral("c.txt")));
    QCOMPARE(Entries(r.dst), (QStringList{add + "a.txt", add + "c.txt"}));
    QCOMPARE(Entries(r.src), (QStringList{"a.txt", "b.txt", "c.txt"}));
  }
};

QTEST_MAIN(RunRecordWindowTest)
#include "run_record_window_test.moc"
