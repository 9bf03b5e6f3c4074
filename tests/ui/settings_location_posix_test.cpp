/*
 * Checks where the settings path falls when the program's folder cannot be written, and what text
 * a failed save or load produces. The path tests call SettingsFilePathFor and compare strings; the
 * last one runs AppContext against a path it cannot use and reads the reports from a
 * ReportCatcher. ReadOnlyFolder has to be destroyed before the QTemporaryDir it closes, so it is
 * declared after it.
 */
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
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

// Makes a folder unwritable for this process, also as root (where mode bits do not count).
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const QString& path) : path_(path) {
    if (::geteuid() != 0) {
      ok_ = QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
      return;
    }
    // The immutable attribute also binds root. A missing chattr counts as refused, since execute
    // then returns a negative code instead of 0.
    immutable_ = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0;
    ok_ = immutable_;
  }
  // The attribute goes first, because an immutable folder refuses a change of mode; write
  // permission must be back before the temporary folder is deleted.
  ~ReadOnlyFolder() {
    if (immutable_) QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path_});
    QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  bool ok() const { return ok_; }

 private:
  QString path_;
  bool immutable_ = false;
  bool ok_ = false;
};

}  // namespace

// Where the settings file goes when the program's folder is not writable, and the system's own
// error texts of a failed save.
class SettingsLocationPosixTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void unwritableFolderFallsBackToTheConfigFolder() {
    QTemporaryDir dir;
    const QString exe = dir.filePath(QStringLiteral("Sorvel"));
    ReadOnlyFolder read_only(dir.path());
    if (!read_only.ok()) QSKIP("cannot make a folder read-only here (chattr +i refused, not ext4?)");
    QCOMPARE(SettingsFilePathFor(exe, QStringLiteral("/home/u/.config/Sorvel")),
             QStringLiteral("/home/u/.config/Sorvel/Sorvel.ini"));
  }

  void programInstalledUnderUsrKeepsItsSettingsInTheConfigFolderEvenForRoot() {
    // A settings file beside the executable would be chosen over the configuration folder, so this
    // machine must not have one.
    QVERIFY(!QFileInfo::exists(QStringLiteral("/usr/bin/Sorvel.ini")));
    QCOMPARE(SettingsFilePathFor(QStringLiteral("/usr/bin/Sorvel"),
                                 QStringLiteral("/root/.config/Sorvel")),
             QStringLiteral("/root/.config/Sorvel/Sorvel.ini"));
    QCOMPARE(SettingsFilePathFor(QStringLiteral("/usr/local/bin/Sorvel"), QStringLiteral("/cfg")),
             QStringLiteral("/cfg/Sorvel.ini"));
  }

  void existingFileBesideTheExecutableIsUsed() {
    QTemporaryDir dir;
    const QString exe = dir.filePath(QStringLiteral("Sorvel"));
    // Created before the folder is closed, as no file can be added afterwards.
    QFile file(dir.filePath(QStringLiteral("Sorvel.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    ReadOnlyFolder read_only(dir.path());
    if (!read_only.ok()) QSKIP("cannot make a folder read-only here (chattr +i refused, not ext4?)");
    QCOMPARE(SettingsFilePathFor(exe, QStringLiteral("/cfg")), dir.filePath(QStringLiteral("Sorvel.ini")));
  }

  void failedSaveIsReportedWithTheSystemError() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Sorvel.ini"));
    QVERIFY(QDir().mkpath(path));  // a folder where the file should be
    sorvel::app::AppContext context;
    context.SetSettingsPath(path);
    ReportCatcher catcher;
    context.SaveIni(sorvel::ProgramState{});
    QCOMPARE(catcher.texts.size(), 1);
    // On Linux EISDIR is 21, so the report must contain "Number : 21".
    QVERIFY2(catcher.texts[0].contains(QStringLiteral("Number : %1").arg(EISDIR)), qPrintable(catcher.texts[0]));
    QVERIFY(catcher.texts[0].contains(QStringLiteral("Sorvel.SaveIni")));
    QVERIFY(catcher.texts[0].contains(QStringLiteral("Is a directory")));
    sorvel::ProgramState loaded;
    // Loading from the same path fails as well and adds a second text to the same catcher, this
    // time naming LoadIni.
    context.LoadIni(loaded);
    QCOMPARE(catcher.texts.size(), 2);
    QVERIFY(catcher.texts[1].contains(QStringLiteral("Sorvel.LoadIni")));
  }
};

QTEST_MAIN(SettingsLocationPosixTest)
#include "settings_location_posix_test.moc"
