
#include <QComboBox>
#include <QDialog>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>

#include "desktop/qt_text.h"
#include "desktop/translations.h"
#include "ui/file_list.h"
#include "ui/step_progress_bar.h"
#include "termination_requests.h"
#include "window_fixture.h"

using namespace sorvel;
using namespace sorvel::ui;
using namespace sorvel::ui::test;

namespace {

constexpr qint64 kBigFileSize = 24 << 20;

void WriteFile(const QString& path, qint64 size) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  const QByteArray chunk(1 << 20, 'x');
  for (qint64 done = 0; done < size; done += chunk.size()) {
    file.write(chunk.constData(), std::min<qint64>(chunk.size(), size - done));
  }
}

QStringList Entries(const QString& folder) {
  QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
  names.sort();
  return names;
}

// A source folder with one large file followed by three small ones, a settings file naming it
// and the destination, and every file of the list selected with Ctrl+A.
class RunFixture {
  QTemporaryDir dir_;  // first: the folders below lie in it

 public:
  explicit RunFixture(const QString& destination = QStringLiteral("dst"), bool create_it = true)
      : src(dir_.filePath(QStringLiteral("src"))), dst(dir_.filePath(destination)) {
    QDir().mkpath(src);
    if (create_it) QDir().mkpath(dst);
    WriteFile(src + QStringLiteral("/big.bin"), kBigFileSize);
    for (const char* name : {"c.txt", "d.txt", "e.txt"}) {
      WriteFile(src + QLatin1Char('/') + QLatin1String(name), 10);
    }
    window_ = std::make_unique<WindowFixture>(
        QStringLiteral("[Sorvel]\nPath=%1\n[DirTo]\nDirTo=%2\n").arg(src, dst));
    auto* files = f().Find<FileList>(QStringLiteral("fil_File_01"));
    files->setFocus();
    QTest::keyClick(files, Qt::Key_A, Qt::ControlModifier);
  }

  WindowFixture& f() { return *window_; }
  QPushButton* start() { return f().Find<QPushButton>(QStringLiteral("cmd_Start")); }
  QProgressBar* bar() { return f().Find<QProgressBar>(QStringLiteral("bar_ProgressBar_01")); }
  /// The name the large file's copy gets.
  QString BigCopy() { return platform::ToQ(f().state().va_str_AddDirStr) + QStringLiteral("big.bin"); }

  /// Runs `action` once, from the event queue, while the large file is being copied.
  void WhileBigFileIsCopied(std::function<void()> action) {
    QObject::connect(bar(), &QProgressBar::valueChanged, bar(), [this, action](int value) {
      if (value != 2 || acted) return;
      acted = true;
      QTimer::singleShot(0, bar(), action);
    });
  }

  const QString src;
  const QString dst;
  bool acted = false;

 private:
  std::unique_ptr<WindowFixture> window_;
};

// What the window shows at one yield of the run.
struct Seen {
  int value = 0;
  double part = -1;
  QString panel1;
};

// A source folder of the given files (name, size), all selected, and an empty destination.
class FilesFixture {
  QTemporaryDir dir_;

 public:
  explicit FilesFixture(const std::vector<std::pair<QString, qint64>>& files, const QString& more_settings = {})
      : src(dir_.filePath(QStringLiteral("src"))), dst(dir_.filePath(QStringLiteral("dst"))) {
    QDir().mkpath(src);
    QDir().mkpath(dst);
    for (const auto& [name, size] : files) WriteFile(src + QLatin1Char('/') + name, size);
    window_ = std::make_unique<WindowFixture>(
        QStringLiteral("[Sorvel]\nPath=%1\n[DirTo]\nDirTo=%2\n").arg(src, dst) + more_settings);
    auto* list = window_->Find<FileList>(QStringLiteral("fil_File_01"));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
  }

  WindowFixture& f() { return *window_; }
  StepProgressBar* bar() { return f().Find<StepProgressBar>(QStringLiteral("bar_ProgressBar_01")); }
  QLabel* panel1() { return f().Find<QLabel>(QStringLiteral("bar_StatusBar_01_Panel(1)")); }

  /// Presses Start and notes what the bar and panel 1 show at every yield of the run: a call
  /// posted from the event queue runs once per yield, and posts the next one.
  std::vector<Seen> RunAndWatch() {
    std::vector<Seen> seen;
    bool running = true;
    std::function<void()> look = [&] {
      if (!running) return;
      seen.push_back({bar()->value(), bar()->part_of_step(), panel1()->text()});
      QMetaObject::invokeMethod(bar(), look, Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(bar(), look, Qt::QueuedConnection);
    f().Find<QPushButton>(QStringLiteral("cmd_Start"))->click();
    running = false;
    QCoreApplication::processEvents();
    return seen;
  }

  const QString src;
  const QString dst;

 private:
  std::unique_ptr<WindowFixture> window_;
};

// Notes the value the bar shows at each of its paints, and whether it was drawn since it was
// last set.
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(QProgressBar* bar) : bar_(bar) {
    bar->installEventFilter(this);
    connect(bar, &QProgressBar::valueChanged, this, [this] { since_last_set = false; });
  }

  std::vector<int> values;
  bool since_last_set = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == bar_ && event->type() == QEvent::Paint) {
      values.push_back(bar_->value());
      since_last_set = true;
    }
    return false;
  }

 private:
  QProgressBar* bar_;
};

// The commands a run locks: the ツール and オプション menus and every item in them.
std::vector<QAction*> LockedCommands(WindowFixture& f) {
  std::vector<QAction*> commands;
  for (const char* name : {"mnu_Tool", "mnu_Option"}) {
    auto* menu = f.Find<QMenu>(QLatin1String(name));
    commands.push_back(menu->menuAction());
    for (QAction* item : menu->actions()) {
      if (!item->isSeparator()) commands.push_back(item);
    }
  }
  return commands;
}

// What the commands of the run's lock allow at one moment: each one that is enabled, each one
// that a trigger or its shortcut acted on.
QStringList CommandsThatAct(WindowFixture& f) {
  QStringList acted;
  for (QAction* command : LockedCommands(f)) {
    if (command->isEnabled()) acted << QStringLiteral("enabled: ") + command->objectName() + command->text();
  }
  // Triggered, the options and the log's switch would change; Ctrl+P would open the preview.
  const Options options = f.state().options;
  const RunRecordOptions recording = f.state().run_record;
  for (const char* name : {"mnu_Option_SubFolders", "mnu_Option_Verify", "mnu_Option_SkipSame",
                           "mnu_Option_FileProgress", "mnu_Option_Notify", "mnu_Tool_Summary", "mnu_Tool_Log"}) {
    f.Find<QAction>(QLatin1String(name))->trigger();
  }
  if (!(f.state().options == options)) acted << QStringLiteral("options changed");
  if (!(f.state().run_record == recording)) acted << QStringLiteral("run record changed");
  QTest::keyClick(&f.window(), Qt::Key_P, Qt::ControlModifier);
  if (auto* preview = f.window().findChild<QWidget*>(QStringLiteral("frm_Preview")); preview && preview->isVisible()) {
    acted << QStringLiteral("preview shown");
  }
  // The undo would open its list of runs, the running one among them.
  auto* guard = new QTimer(qApp);
  guard->setInterval(10);
  QObject::connect(guard, &QTimer::timeout, [&acted] {
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->objectName() == QStringLiteral("frm_Undo")) {
      acted << QStringLiteral("undo list shown");
      qobject_cast<QDialog*>(modal)->reject();
    }
  });
  guard->start();
  f.Find<QAction>(QStringLiteral("mnu_Tool_Undo"))->trigger();
  delete guard;
  return acted;
}

}  // namespace

class CopyRunWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { InitWindowTests(); }

  void emptyDestinationPointsAtSelect() {
    WindowFixture f;
    f.window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.window()));
    auto* bar = f.Find<QProgressBar>(QStringLiteral("bar_ProgressBar_01"));
    bar->setValue(7);
    SeenBox seen;
    AnswerNextBox(QMessageBox::Ok, &seen, /*press_help_first=*/true);
    f.Find<QPushButton>(QStringLiteral("cmd_Start"))->click();
    QVERIFY(seen.shown);
    QCOMPARE(seen.text, QStringLiteral("  コピー先フォルダが指定されていません  "));
    QCOMPARE(seen.title, QStringLiteral("Sorvel"));
    QCOMPARE(seen.icon, QMessageBox::Information);
    QCOMPARE(seen.buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Help")}));
    // Help opens the help page and leaves the box open.
    QVERIFY(seen.open_after_help);
    QCOMPARE(f.opened(), QStringList{f.folder() + QStringLiteral("/Sorvel.html")});
    QCOMPARE(f.window().focusWidget(), f.Find<QWidget>(QStringLiteral("cmd_DirTo_Select")));
    QCOMPARE(bar->value(), 7);
    QVERIFY(f.Find<QWidget>(QStringLiteral("cmb_DirSep"))->isEnabled());
  }

  void missingDestinationAsksAndEscCancels() {
    RunFixture run(QStringLiteral("missing"), /*create_it=*/false);
    QCOMPARE(run.f().state().va_ary_Files.size(), std::size_t{5});
    SeenBox seen;
    AnswerNextBox(QMessageBox::Escape, &seen, /*press_help_first=*/true);
    run.start()->click();
    QVERIFY(seen.shown);
    QCOMPARE(seen.title, QStringLiteral("Sorvel"));
    QCOMPARE(seen.icon, QMessageBox::Question);
    QCOMPARE(seen.buttons.size(), 4);
    QVERIFY(seen.buttons.contains(QStringLiteral("Help")));
    QVERIFY(seen.open_after_help);
    QCOMPARE(seen.default_button, QStringLiteral("&Yes"));
    QVERIFY(seen.text.startsWith(QStringLiteral("  コピー先フォルダが存在しません  \r\n    [ ") + run.dst +
                                 QStringLiteral(" ]  \r\n")));
    QVERIFY(!QDir(run.dst).exists());
    QCOMPARE(Entries(run.src).size(), 4);
    QVERIFY(run.start()->isVisible());
  }

  void runShowsProgressAndStopsAfterTheFileInHand() {
    RunFixture run;
    WindowFixture& f = run.f();
    f.Find<QComboBox>(QStringLiteral("cmb_DirSep"))->setEditText(QStringLiteral("-"));
    auto* stop = f.Find<QPushButton>(QStringLiteral("cmd_Stop"));
    QProgressBar* bar = run.bar();
    const QRect start_place = run.start()->geometry();
    int value_at_stop = -1;
    run.WhileBigFileIsCopied([&] {
      QVERIFY(!run.start()->isVisible());
      QVERIFY(stop->isVisible());
      QCOMPARE(stop->geometry(), start_place);
      QCOMPARE(stop->palette().color(QPalette::Button), QColor(255, 192, 192));
      for (const char* name : {"cmb_DirSep", "txt_DirName_Head", "updn_DirName_Head", "cmb_AddHead",
                               "opt_AddPosition(1)", "cmd_grd_FileChg(4)", "cmd_CopyDir(0)",
                               "cmd_DirTo_Select", "cmb_DirTo", "drv_Drive_01", "dir_Dir_01",
                               "cmb_File_01", "fil_File_01"}) {
        QVERIFY2(!f.Find<QWidget>(QLatin1String(name))->isEnabled(), name);
      }
      QVERIFY(f.Find<QWidget>(QStringLiteral("grd_MSFlex_FileChg"))->isEnabled());
      QCOMPARE(bar->minimum(), 0);
      QCOMPARE(bar->maximum(), 5);
      value_at_stop = bar->value();
      SaveScreenshot(&f.window(), QStringLiteral("running.png"));
      QTest::mouseClick(stop, Qt::LeftButton);
    });
    run.start()->click();
    QVERIFY(run.acted);
    QCOMPARE(value_at_stop, 2);
    // The file in hand was finished whole; nothing after it was copied, nothing half-made is left.
    QCOMPARE(Entries(run.dst), QStringList{run.BigCopy()});
    QCOMPARE(QFileInfo(run.dst + QLatin1Char('/') + run.BigCopy()).size(), kBigFileSize);
    QCOMPARE(f.state().va_int_Stop, kFalse);
    QVERIFY(run.start()->isVisible());
    QVERIFY(!stop->isVisible());
    QVERIFY(f.Find<QWidget>(QStringLiteral("cmb_DirSep"))->isEnabled());
    QCOMPARE(bar->value(), bar->minimum());
  }

  // A file of 12 MiB reports its bytes every 4 MiB: within its step the bar fills in proportion,
  // panel 1 says where the whole run stands, then names the file with its bytes, and at every
  // checkpoint the bar shows what it shows without the option and panel 1 only the whole run.
  void progressInsideALargeFile() {
    FilesFixture run({{QStringLiteral("a.txt"), 10}, {QStringLiteral("mid.bin"), 12 << 20}},
                     QStringLiteral("[Option]\nFileProgress=1\n"));
    const std::vector<Seen> seen = run.RunAndWatch();
    QCOMPARE(run.bar()->maximum(), 3);
    // Files done of all, the bytes done (of all, once the sources were added up), maybe a speed.
    const QRegularExpression standing(QStringLiteral(
        "^[0-2] / 2 件  [0-9.]+( B| KB| MB| / 12\\.0 MB)(  [0-9.]+ (B|KB|MB|GB)/秒(  残り [0-9 分秒時間]+)?)?$"));
    std::vector<double> parts;
    int standings = 0;
    for (const Seen& s : seen) {
      if (s.part < 0) {
        // Empty only once the run has ended, in the end sequence.
        if (!s.panel1.isEmpty()) {
          QVERIFY2(standing.match(s.panel1).hasMatch(), qPrintable(s.panel1));
          ++standings;
        }
        continue;
      }
      // Inside the large file, the third slot: the bar stands on its value, 3 of 3, by design.
      QCOMPARE(s.value, 3);
      // The whole run first, then the file in hand.
      const qsizetype file_at = s.panel1.indexOf(QStringLiteral("  mid.bin : "));
      QVERIFY2(file_at > 0, qPrintable(s.panel1));
      QVERIFY2(standing.match(s.panel1.left(file_at)).hasMatch(), qPrintable(s.panel1));
      QVERIFY2(s.panel1.endsWith(QStringLiteral(" / 12.00 MB")), qPrintable(s.panel1));
      parts.push_back(s.part);
    }
    QVERIFY(standings > 0);
    // The last file done is shown as soon as it is done, with all its bytes.
    QVERIFY(std::any_of(seen.begin(), seen.end(),
                        [](const Seen& s) { return s.panel1.startsWith(QStringLiteral("2 / 2 件  12.0 ")); }));
    QVERIFY(!parts.empty());
    QVERIFY(std::is_sorted(parts.begin(), parts.end()));
    QVERIFY(parts.front() > 0 && parts.back() <= 1);
    // The checkpoints' values are the design's: one step per slot, then the end sequence.
    QVERIFY(std::any_of(seen.begin(), seen.end(), [](const Seen& s) { return s.value == 2 && s.part < 0; }));
    QCOMPARE(run.bar()->value(), run.bar()->minimum());
    QVERIFY(run.bar()->part_of_step() < 0);
    QVERIFY(run.panel1()->text().isEmpty());
    QCOMPARE(QDir(run.dst).entryList(QDir::Files).size(), 2);
  }

  // Files under a few MiB are never named in panel 1, and the bar only takes its whole steps.
  void smallFilesShowNoFileProgress() {
    FilesFixture run({{QStringLiteral("a.txt"), 10}, {QStringLiteral("b.bin"), 3 << 20}},
                     QStringLiteral("[Option]\nFileProgress=1\n"));
    for (const Seen& s : run.RunAndWatch()) {
      QVERIFY2(!s.panel1.contains(QStringLiteral(" : ")), qPrintable(s.panel1));
      QVERIFY(s.part < 0 || s.part <= 1);
    }
    QCOMPARE(QDir(run.dst).entryList(QDir::Files).size(), 2);
  }

  // With the option and Stop pressed inside a large file, panel 1 says the run is stopping until
  // the file in hand is done, and is empty once the run has ended.
  void stoppingIsShownUntilTheFileInHandIsDone() {
    RunFixture run;
    WindowFixture& f = run.f();
    f.Find<QAction>(QStringLiteral("mnu_Option_FileProgress"))->trigger();
    QVERIFY(f.state().options.file_progress);
    auto* panel1 = f.Find<QLabel>(QStringLiteral("bar_StatusBar_01_Panel(1)"));
    QString before_stop;
    QString after_stop;
    QString later;
    run.WhileBigFileIsCopied([&] {
      before_stop = panel1->text();
      SaveScreenshot(&f.window(), QStringLiteral("running-standing.png"));
      QTest::mouseClick(f.Find<QPushButton>(QStringLiteral("cmd_Stop")), Qt::LeftButton);
      after_stop = panel1->text();
      // Seen at the next turn: inside the file still, or at the checkpoint after it.
      QTimer::singleShot(0, panel1, [&] { later = panel1->text(); });
    });
    run.start()->click();
    QVERIFY(run.acted);
    QVERIFY2(before_stop.startsWith(QStringLiteral("0 / 4 件  ")), qPrintable(before_stop));
    QVERIFY2(before_stop.contains(QStringLiteral("  big.bin : ")), qPrintable(before_stop));
    QCOMPARE(after_stop, QStringLiteral("中止しています…"));
    QCOMPARE(later, QStringLiteral("中止しています…"));
    QCOMPARE(Entries(run.dst), QStringList{run.BigCopy()});
    QVERIFY(panel1->text().isEmpty());
  }

  // Without its option a large file moves neither the bar within its step nor panel 1.
  void largeFileShowsOnlyTheStepsWithoutTheOption() {
    FilesFixture run({{QStringLiteral("a.txt"), 10}, {QStringLiteral("mid.bin"), 12 << 20}});
    for (const Seen& s : run.RunAndWatch()) {
      QVERIFY2(s.panel1.isEmpty(), qPrintable(s.panel1));
      QVERIFY(s.part < 0);
    }
    QCOMPARE(QDir(run.dst).entryList(QDir::Files).size(), 2);
  }

  // Yields that find nothing posted skip the event loop for a few milliseconds, but never for
  // good: a Stop click from a timer, which only a turn of the loop runs, ends a long run early.
  void stopFromATimerEndsARunOfManySmallFiles() {
    std::vector<std::pair<QString, qint64>> files;
    for (int i = 0; i < 2000; ++i) files.emplace_back(QStringLiteral("f%1.txt").arg(i, 4, 10, QLatin1Char('0')), 16);
    FilesFixture run(files);
    auto* stop = run.f().Find<QPushButton>(QStringLiteral("cmd_Stop"));
    QTimer::singleShot(1, Qt::PreciseTimer, stop, [stop] { QTest::mouseClick(stop, Qt::LeftButton); });
    run.f().Find<QPushButton>(QStringLiteral("cmd_Start"))->click();
    const qsizetype copied = QDir(run.dst).entryList(QDir::Files).size();
    QVERIFY2(copied < 2000, qPrintable(QString::number(copied)));
    QCOMPARE(run.f().state().va_int_Stop, kFalse);
    QVERIFY(run.f().Find<QPushButton>(QStringLiteral("cmd_Start"))->isVisible());
  }

  // The bar is drawn at most once a frame while a run sets its steps by the thousand: drawing held
  // back is never lost, and once the run has ended the bar is drawn with its value again.
  void barIsDrawnWithItsValueAfterARunOfManySmallFiles() {
    std::vector<std::pair<QString, qint64>> files;
    for (int i = 0; i < 2000; ++i) files.emplace_back(QStringLiteral("f%1.txt").arg(i, 4, 10, QLatin1Char('0')), 16);
    FilesFixture run(files);
    StepProgressBar* bar = run.bar();
    PaintWatch painted(bar);
    run.f().Find<QPushButton>(QStringLiteral("cmd_Start"))->click();
    QCOMPARE(QDir(run.dst).entryList(QDir::Files).size(), 2000);
    QCOMPARE(bar->value(), bar->minimum());
    QTRY_VERIFY(bar->updatesEnabled());
    QTRY_VERIFY(!painted.values.empty() && painted.values.back() == bar->value() && painted.since_last_set);
  }

  // The bar takes the steps of small files only when something could see it: a call from the
  // event queue at any checkpoint finds it on the step of the file last copied.
  void everyCheckpointSeesTheStepOfTheFileLastCopied() {
    std::vector<std::pair<QString, qint64>> files;
    for (int i = 0; i < 300; ++i) files.emplace_back(QStringLiteral("f%1.txt").arg(i, 4, 10, QLatin1Char('0')), 16);
    FilesFixture run(files);
    auto* list = run.f().Find<FileList>(QStringLiteral("fil_File_01"));
    const quint64 before_end = list->generation();
    struct Look {
      int value;
      qsizetype copied;
    };
    std::vector<Look> looks;
    bool running = true;
    std::function<void()> look = [&] {
      if (!running) return;
      // The end sequence reads the list again first; its flashes are not the run's steps.
      if (list->generation() == before_end) {
        looks.push_back({run.bar()->value(), QDir(run.dst).entryList(QDir::Files).size()});
      }
      QMetaObject::invokeMethod(run.bar(), look, Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(run.bar(), look, Qt::QueuedConnection);
    run.f().Find<QPushButton>(QStringLiteral("cmd_Start"))->click();
    running = false;
    QCOMPARE(QDir(run.dst).entryList(QDir::Files).size(), 300);
    // Three checkpoints a file, each of which delivers the calls queued.
    QVERIFY2(looks.size() >= 900, qPrintable(QString::number(looks.size())));
    for (std::size_t i = 0; i < looks.size(); ++i) {
      // Before the first slot's step the bar stands at 0; from then on at the slot being done,
      // one more than the copies made (slot 0 holds no file).
      const bool first = looks[i].value == 0 && looks[i].copied == 0;
      QVERIFY2(first || looks[i].value == looks[i].copied + 1,
               qPrintable(QStringLiteral("look %1: bar %2, copies %3").arg(i).arg(looks[i].value).arg(looks[i].copied)));
    }
    QCOMPARE(looks.back().value, 301);
  }

  void closingDuringARunEndsItQuietly_data() {
    QTest::addColumn<int>("request");
    QTest::newRow("close box") << -1;
    const auto requests = sorvel::test::TerminationRequests();
    for (std::size_t i = 0; i < requests.size(); ++i) {
      QTest::newRow(requests[i].name.c_str()) << static_cast<int>(i);
    }
  }
  void closingDuringARunEndsItQuietly() {
    QFETCH(int, request);
    RunFixture run;
    WindowFixture& f = run.f();
    if (request >= 0) f.context().CloseOnTerminationSignals();
    run.WhileBigFileIsCopied([&] {
      if (request < 0) {
        f.window().close();
      } else {
        // The signal reaches the window at a later turn of the event loop; the copy waits for it
        // here, or a fast disk would finish the file before the close is seen.
        sorvel::test::TerminationRequests()[static_cast<std::size_t>(request)].send();
        QTRY_VERIFY(!f.window().isVisible());
      }
    });
    run.start()->click();
    QVERIFY(run.acted);
    // The settings were written at the close, with the destination of the run.
    QCOMPARE(f.Setting(u"DirTo", u"DirTo"), run.dst);
    // The file in hand was dropped rather than finished: no copy, no partial or temporary file.
    QCOMPARE(Entries(run.dst), QStringList{});
    // After the close the run left the widgets as they were.
    QVERIFY(!run.start()->isVisibleTo(&f.window()));
    QCOMPARE(run.bar()->value(), 2);
    QVERIFY(!f.window().copy_running());
    // The end of the program does not write them a second time.
    QVERIFY(QFile::remove(f.settings_path()));
    QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection);
    QVERIFY(!QFile::exists(f.settings_path()));
  }

  // While a run goes on nothing of the tools and the options acts, neither from the menu nor by a
  // shortcut; the font size, Help and Exit stay. The run gives them back by whatever way it ends.
  // The end sequence in the design's order: the list and the counts first, the bar flashing full
  // twice and ending empty, then the destination's history and the unlocked inputs. A Stop
  // pressed meanwhile is forgotten, and the next run is not affected.
  void endSequenceRunsInItsOrder() {
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("src"));
    QDir().mkpath(src);
    for (const char* name : {"a.txt", "b.txt"}) WriteFile(src + QLatin1Char('/') + QLatin1String(name), 10);
    // The copies go into the source folder itself, so that the list's refresh shows them.
    WindowFixture f(QStringLiteral("[Sorvel]\nPath=%1\n").arg(src));
    auto* files = f.Find<FileList>(QStringLiteral("fil_File_01"));
    auto* dir_to = f.Find<QComboBox>(QStringLiteral("cmb_DirTo"));
    dir_to->setEditText(src);
    files->setFocus();
    QTest::keyClick(files, Qt::Key_A, Qt::ControlModifier);
    auto* bar = f.Find<QProgressBar>(QStringLiteral("bar_ProgressBar_01"));
    auto* stop = f.Find<QPushButton>(QStringLiteral("cmd_Stop"));
    struct AtYield {
      int rows;
      int value;
      bool inputs_enabled;
      bool in_history;
    };
    std::vector<AtYield> seen;
    std::vector<int> values;
    QObject::connect(bar, &QProgressBar::valueChanged, bar, [&values](int value) { values.push_back(value); });
    bool running = true;
    std::function<void()> look = [&] {
      if (!running) return;
      seen.push_back({files->model()->rowCount(), bar->value(), dir_to->isEnabled(), dir_to->findText(src) >= 0});
      // Stop is pressed at the second yield of the end sequence.
      if (std::count_if(seen.begin(), seen.end(), [](const AtYield& at) { return at.rows == 4; }) == 2) stop->click();
      QMetaObject::invokeMethod(bar, look, Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(bar, look, Qt::QueuedConnection);
    f.Find<QPushButton>(QStringLiteral("cmd_Start"))->click();
    running = false;

    std::vector<AtYield> end_sequence;
    for (const AtYield& at : seen) {
      if (at.rows == 4) end_sequence.push_back(at);
    }
    // Each of its three yields turns the event loop at least once.
    QVERIFY(end_sequence.size() >= 3);
    for (const AtYield& at : end_sequence) {
      QCOMPARE(at.value, 0);
      QVERIFY(!at.inputs_enabled);
      QVERIFY(!at.in_history);
    }
    QVERIFY(values.size() >= 5);
    QCOMPARE(std::vector<int>(values.end() - 5, values.end()), (std::vector<int>{0, 3, 0, 3, 0}));
    QVERIFY(dir_to->isEnabled());
    QVERIFY(dir_to->findText(src) >= 0);
    QCOMPARE(f.state().va_int_Stop, kFalse);
    QCOMPARE(files->model()->rowCount(), 4);

    // A second run copies every file again: the Stop of the first is gone.
    files->setFocus();
    QTest::keyClick(files, Qt::Key_A, Qt::ControlModifier);
    f.Find<QPushButton>(QStringLiteral("cmd_Start"))->click();
    QCOMPARE(Entries(src).size(), qsizetype{8});
  }

  void runLocksTheToolsAndTheOptions_data() {
    QTest::addColumn<QString>("ending");
    QTest::newRow("end sequence") << QStringLiteral("end");
    QTest::newRow("failure path") << QStringLiteral("failure");
    QTest::newRow("window closing") << QStringLiteral("close");
  }
  void runLocksTheToolsAndTheOptions() {
    QFETCH(QString, ending);
    const bool failure = ending == QStringLiteral("failure");
    // For the failure, the parent of the destination is missing, so Yes cannot create it.
    RunFixture run(failure ? QStringLiteral("nothere/deeper") : QStringLiteral("dst"), !failure);
    WindowFixture& f = run.f();
    QStringList during = {QStringLiteral("(not looked)")};
    QStringList others_disabled;
    const auto look = [&] {
      during = CommandsThatAct(f);
      for (const char* name : {"mnu_FontSize_Size(9)", "mnu_Help_Help", "mnu_Help_Version", "mnu_File_Exit"}) {
        if (!f.Find<QAction>(QLatin1String(name))->isEnabled()) others_disabled << QLatin1String(name);
      }
    };
    if (failure) {
      auto* question = new QTimer(qApp);
      question->setInterval(10);
      QObject::connect(question, &QTimer::timeout, [&, question] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->text().startsWith(QStringLiteral("  コピー先フォルダが存在しません"))) return;
        question->stop();
        question->deleteLater();
        look();
        AnswerNextBox(QMessageBox::Ok, nullptr);  // the error report
        box->button(QMessageBox::Yes)->click();
      });
      question->start();
    } else {
      run.WhileBigFileIsCopied([&] {
        look();
        if (ending == QStringLiteral("close")) f.window().close();
      });
    }
    run.start()->click();
    QCOMPARE(during, QStringList{});
    QCOMPARE(others_disabled, QStringList{});
    QVERIFY(!f.window().copy_running());
    for (QAction* command : LockedCommands(f)) QVERIFY2(command->isEnabled(), qPrintable(command->text()));
    if (ending == QStringLiteral("close")) return;
    // Given back, they act again: Ctrl+P shows the preview.
    f.window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.window()));
    QTest::keyClick(&f.window(), Qt::Key_P, Qt::ControlModifier);
    QTRY_VERIFY(f.window().findChild<QWidget*>(QStringLiteral("frm_Preview")) != nullptr &&
                f.window().findChild<QWidget*>(QStringLiteral("frm_Preview"))->isVisible());
  }

  // Run by the entry ui.copy_run_window_test.ja, which starts this test under LANG=ja_JP.UTF-8.
  void japaneseDesktopTexts() {
    if (QLocale().language() != QLocale::Japanese) QSKIP("runs under LANG=ja_JP.UTF-8 (entry .ja)");
    QVERIFY(platform::InstallQtTranslations(*qApp));
    // The parent of the destination is missing too, so Yes cannot create it.
    RunFixture run(QStringLiteral("nothere/deeper"), /*create_it=*/false);
    SeenBox question;
    SeenBox report;
    AnswerNextBox(QMessageBox::Yes, &question);
    auto* after_question = new QTimer(qApp);
    after_question->setInterval(5);
    QObject::connect(after_question, &QTimer::timeout, [&, after_question] {
      if (!question.shown) return;
      after_question->deleteLater();
      AnswerNextBox(QMessageBox::Ok, &report);
    });
    after_question->start();
    run.start()->click();

    QVERIFY(question.shown);
    QStringList buttons;
    for (QString b : question.buttons) buttons << b.remove(QRegularExpression(QStringLiteral("\\(&.\\)$")));
    buttons.sort();
    QStringList expected{QStringLiteral("はい"), QStringLiteral("いいえ"), QStringLiteral("キャンセル"),
                         QStringLiteral("ヘルプ")};
    expected.sort();
    QCOMPARE(buttons, expected);
    QVERIFY(question.text.startsWith(QStringLiteral("  コピー先フォルダが存在しません  \r\n")));

    QVERIFY(report.shown);
    QCOMPARE(report.title, QStringLiteral("Sorvel Error"));
    const QStringList lines = report.text.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 9);
    QCOMPARE(lines[2], QStringLiteral("Number : %1").arg(ENOENT));
    QCOMPARE(lines[4], QStringLiteral("Description : "));
    const QString system_text = QString::fromLocal8Bit(std::strerror(ENOENT));
    QVERIFY2(!system_text.startsWith(QStringLiteral("No such")), qPrintable(system_text));
    QCOMPARE(lines[5], QStringLiteral("フォルダ「%1」を作成できません: %2").arg(run.dst, system_text));
    QCOMPARE(lines[6], QStringLiteral("LastDllError : "));
    QCOMPARE(lines[7], QString::number(ENOENT));

    // The edit fields' own menu speaks the same language.
    auto* separator = run.f().Find<QComboBox>(QStringLiteral("cmb_DirSep"));
    std::unique_ptr<QMenu> menu(separator->lineEdit()->createStandardContextMenu());
    QStringList items;
    for (QAction* a : menu->actions()) {
      if (!a->isSeparator()) items << a->text();
    }
    QVERIFY2(items.size() > 2 && items.first().startsWith(QStringLiteral("元に戻す")) &&
                 items.last().startsWith(QStringLiteral("すべてを選択")),
             qPrintable(items.join(u'|')));
  }
};

QTEST_MAIN(CopyRunWindowTest)
#include "copy_run_window_test.moc"
