#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include "platform/qt/qt_text.h"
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

// A source folder with one large file followed by three small ones, all captured.
std::function<void(ProgramState&)> Run(const QString& src, const QString& dst) {
  return [src, dst](ProgramState& s) {
    QDir().mkpath(src);
    WriteFile(src + QStringLiteral("/big.bin"), kBigFileSize);
    for (const char* name : {"c.txt", "d.txt", "e.txt"}) WriteFile(src + QLatin1Char('/') + QLatin1String(name), 10);
    s.va_str_Path = platform::FromQ(src);
    s.va_str_DirTo = platform::FromQ(dst);
  };
}

// The captured names, as the file list's selection gives them, in the source folder.
void SetRunFiles(ProgramState& s, const QString& src) {
  s.va_str_Path = platform::FromQ(src);
  s.va_ary_Files.assign(1, std::u16string());
  for (const char16_t* name : {u"big.bin", u"c.txt", u"d.txt", u"e.txt"}) s.va_ary_Files.emplace_back(name);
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
    AnswerNextBox(QMessageBox::Ok, &seen);
    f.Find<QPushButton>(QStringLiteral("cmd_Start"))->click();
    QVERIFY(seen.shown);
    QCOMPARE(seen.text, QStringLiteral("  コピー先フォルダが指定されていません  "));
    QCOMPARE(seen.title, QStringLiteral("Sorvel"));
    QCOMPARE(seen.icon, QMessageBox::Information);
    QCOMPARE(seen.buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Help")}));
    QCOMPARE(f.window().focusWidget(), f.Find<QWidget>(QStringLiteral("cmd_DirTo_Select")));
    QCOMPARE(bar->value(), 7);
    QVERIFY(f.Find<QWidget>(QStringLiteral("cmb_DirSep"))->isEnabled());
  }

  void missingDestinationAsksAndEscCancels() {
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("src"));
    WindowFixture f(Run(src, dir.filePath(QStringLiteral("missing"))));
    SetRunFiles(f.state(), src);
    SeenBox seen;
    AnswerNextBox(QMessageBox::Escape, &seen);
    f.Find<QPushButton>(QStringLiteral("cmd_Start"))->click();
    QVERIFY(seen.shown);
    QCOMPARE(seen.title, QStringLiteral("Sorvel"));
    QCOMPARE(seen.icon, QMessageBox::Question);
    QCOMPARE(seen.buttons.size(), 4);
    QVERIFY(seen.buttons.contains(QStringLiteral("Help")));
    QCOMPARE(seen.default_button, QStringLiteral("&Yes"));
    QVERIFY(seen.text.startsWith(QStringLiteral("  コピー先フォルダが存在しません  \r\n    [ ") + dir.filePath(QStringLiteral("missing")) + QStringLiteral(" ]  \r\n")));
    QVERIFY(!QDir(dir.filePath(QStringLiteral("missing"))).exists());
    QCOMPARE(Entries(src).size(), 4);
    QVERIFY(f.Find<QPushButton>(QStringLiteral("cmd_Start"))->isVisible());
  }

  void runShowsProgressAndStopsAfterTheFileInHand() {
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("src"));
    const QString dst = dir.filePath(QStringLiteral("dst"));
    QDir().mkpath(dst);
    WindowFixture f(Run(src, dst));
    SetRunFiles(f.state(), src);
    f.Find<QComboBox>(QStringLiteral("cmb_DirSep"))->setEditText(QStringLiteral("-"));
    auto* start = f.Find<QPushButton>(QStringLiteral("cmd_Start"));
    auto* stop = f.Find<QPushButton>(QStringLiteral("cmd_Stop"));
    auto* bar = f.Find<QProgressBar>(QStringLiteral("bar_ProgressBar_01"));
    const QRect start_place = start->geometry();

    bool checked_while_running = false;
    int value_at_stop = -1;
    // Once the large file is under way, look at the window and press Stop.
    connect(bar, &QProgressBar::valueChanged, this, [&](int value) {
      if (value != 2 || checked_while_running) return;
      checked_while_running = true;
      QTimer::singleShot(0, this, [&] {
        QVERIFY(!start->isVisible());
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
    });
    start->click();
    QVERIFY(checked_while_running);
    QCOMPARE(value_at_stop, 2);
    // The file in hand was finished whole; nothing after it was copied, nothing half-made is left.
    const QString prefix = platform::ToQ(f.state().va_str_AddDirStr);
    QCOMPARE(Entries(dst), QStringList{prefix + QStringLiteral("big.bin")});
    QCOMPARE(QFileInfo(dst + QLatin1Char('/') + prefix + QStringLiteral("big.bin")).size(), kBigFileSize);
    QCOMPARE(f.state().va_int_Stop, kFalse);
    QVERIFY(start->isVisible());
    QVERIFY(!stop->isVisible());
    QVERIFY(f.Find<QWidget>(QStringLiteral("cmb_DirSep"))->isEnabled());
    QCOMPARE(bar->value(), bar->minimum());
  }

  void closingDuringARunEndsItQuietly() {
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("src"));
    const QString dst = dir.filePath(QStringLiteral("dst"));
    QDir().mkpath(dst);
    WindowFixture f(Run(src, dst));
    SetRunFiles(f.state(), src);
    auto* start = f.Find<QPushButton>(QStringLiteral("cmd_Start"));
    auto* bar = f.Find<QProgressBar>(QStringLiteral("bar_ProgressBar_01"));
    bool closed = false;
    connect(bar, &QProgressBar::valueChanged, this, [&](int value) {
      if (value != 2 || closed) return;
      closed = true;
      QTimer::singleShot(0, this, [&] { f.window().close(); });
    });
    start->click();
    QVERIFY(closed);
    QCOMPARE(f.context().settings_writes(), 1);
    const QString copy = platform::ToQ(f.state().va_str_AddDirStr) + QStringLiteral("big.bin");
    QCOMPARE(Entries(dst), QStringList{copy});
    QCOMPARE(QFileInfo(dst + QLatin1Char('/') + copy).size(), kBigFileSize);
    // After the close the run left the widgets as they were.
    QVERIFY(!start->isVisibleTo(&f.window()));
    QCOMPARE(bar->value(), 2);
    QVERIFY(!f.window().copy_running());
    QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection);
    QCOMPARE(f.context().settings_writes(), 1);
  }
};

QTEST_MAIN(CopyRunWindowTest)
#include "copy_run_window_test.moc"
