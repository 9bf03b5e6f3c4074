/*
 * Checks the settings path beside a writable program folder and the round trip of a ProgramState
 * through AppContext. SetSettingsPath comes first in the context tests, since SaveIni and LoadIni
 * are given no path. ReportCatcher collects the messages shown meanwhile, so a test can demand
 * silence or exactly one report.
 */
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "app/app_context.h"
#include "core/program_state.h"
#include "desktop/settings_location.h"
#include "report_catcher.h"

using sorvel::platform::SettingsFilePathFor;

namespace {

// Gives an empty array when the file cannot be opened. The hash reads from the device, so the
// whole file is not held in memory.
QByteArray Sha256(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(&file);
  return hash.result();
}

}  // namespace

class SettingsLocationTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void besideTheExecutableNamedAfterIt() {
    QTemporaryDir dir;
    QCOMPARE(SettingsFilePathFor(dir.filePath(QStringLiteral("Sorvel")), QStringLiteral("/cfg")),
             QDir::toNativeSeparators(dir.filePath(QStringLiteral("Sorvel.ini"))));
    // The ending is added to the executable's own name, so a renamed copy keeps settings of its
    // own.
    QCOMPARE(SettingsFilePathFor(dir.filePath(QStringLiteral("Sorvel-copy")), QStringLiteral("/cfg")),
             QDir::toNativeSeparators(dir.filePath(QStringLiteral("Sorvel-copy.ini"))));
  }

  void contextSavesAndLoadsTheState() {
    QTemporaryDir dir;
    // The folder is created on save, as the configuration folder may not exist yet.
    const QString path = dir.filePath(QStringLiteral("config/Sorvel/Sorvel.ini"));
    sorvel::app::AppContext context;
    context.SetSettingsPath(path);
    sorvel::ProgramState state;
    state.va_str_Path = u"/home/u/写真";
    // Single slots, 256 and 3, are filled and the rest left alone, so a value that came back at
    // another index would fail the comparison.
    state.va_ary_DirTo(256) = u"/最後";
    state.va_ary_FileChg(3) = {u"a", u"b"};
    ReportCatcher catcher;
    context.SaveIni(state);
    QVERIFY(QFileInfo::exists(path));
    sorvel::ProgramState loaded;
    context.LoadIni(loaded);
    QVERIFY(loaded.va_str_Path == state.va_str_Path);
    QVERIFY(loaded.va_ary_DirTo == state.va_ary_DirTo);
    QVERIFY(loaded.va_ary_FileChg == state.va_ary_FileChg);
    QVERIFY(catcher.texts.isEmpty());
  }

  void fileAboveTheLimitIsReportedOnceAndLeftAsItIs() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Sorvel.ini"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write("[Sorvel]\nPath=/big\n") > 0);
    // 64 << 20 is 67108864 bytes; one more puts the file just over the limit.
    QVERIFY(file.resize((qint64{64} << 20) + 1));
    file.close();
    const QByteArray before = Sha256(path);
    sorvel::app::AppContext context;
    context.SetSettingsPath(path);
    ReportCatcher catcher;
    sorvel::ProgramState state;
    context.LoadIni(state);
    QCOMPARE(catcher.texts.size(), 1);
    QVERIFY2(catcher.texts[0].contains(QStringLiteral("読み込みません")), qPrintable(catcher.texts[0]));
    QVERIFY(state.va_str_Path.empty());
    // The path now differs from the file's, so a save that wrote anything would change the hash.
    state.va_str_Path = u"/new";
    context.SaveIni(state);
    QCOMPARE(catcher.texts.size(), 1);
    QCOMPARE(Sha256(path), before);
  }
};

QTEST_MAIN(SettingsLocationTest)
#include "settings_location_test.moc"
