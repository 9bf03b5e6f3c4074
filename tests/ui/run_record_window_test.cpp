#include <QAction>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <deque>

#include "platform/qt/qt_text.h"
#include "ui/file_list.h"
#include "window_fixture.h"

using namespace sorvel;
using namespace sorvel::ui;
using namespace sorvel::ui::test;

namespace {

void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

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

// A source folder of three files, a destination holding the copy of a.txt's plain name, a state
// folder for the run log, and the options given.
class RecordFixture {
  QTemporaryDir dir_;

 public:
  explicit RecordFixture(const QString& options)
      : src(dir_.filePath(QStringLiteral("src"))), dst(dir_.filePath(QStringLiteral("dst"))) {
    qputenv("XDG_STATE_HOME", dir_.filePath(QStringLiteral("state")).toUtf8());
    QDir().mkpath(src);
    QDir().mkpath(dst);
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) WriteBytes(src + QLatin1Char('/') + QLatin1String(name), name);
    window_ = std::make_unique<WindowFixture>(
        QStringLiteral("[Sorvel]\nPath=%1\n[DirTo]\nDirTo=%2\n[Option]\n%3").arg(src, dst, options));
    WriteBytes(dst + QLatin1Char('/') + Add() + QStringLiteral("a.txt"), "existing");
  }

  WindowFixture& f() { return *window_; }
  QString Add() { return platform::ToQ(f().state().va_str_AddDirStr); }
  QLabel* panel1() { return f().Find<QLabel>(QStringLiteral("bar_StatusBar_01_Panel(1)")); }
  void SelectAllAndStart() {
    auto* files = f().Find<FileList>(QStringLiteral("fil_File_01"));
    files->setFocus();
    QTest::keyClick(files, Qt::Key_A, Qt::ControlModifier);
    f().Find<QPushButton>(QStringLiteral("cmd_Start"))->click();
  }

  const QString src;
  const QString dst;

 private:
  std::unique_ptr<WindowFixture> window_;
};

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

  void withoutItsOptionNothingIsLoggedOrShown() {
    RecordFixture r{QString()};
    r.SelectAllAndStart();
    QCOMPARE(r.panel1()->text(), QString());
    QVERIFY(!QDir(qEnvironmentVariable("XDG_STATE_HOME")).exists());
    // Nothing logged: the undo does nothing and says nothing.
    ModalSteps steps({[](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }});
    r.f().Find<QAction>(QStringLiteral("mnu_Tool_Undo"))->trigger();
    QVERIFY(!steps.done());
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
