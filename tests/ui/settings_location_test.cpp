#include <unistd.h>

#include <QApplication>
#include <QCryptographicHash>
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
    immutable_ = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0;
    ok_ = immutable_;
  }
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

// Closes the error report when it appears and keeps its text.
class ReportCatcher : public QObject {
 public:
  QStringList texts;
  ReportCatcher() {
    timer_.setInterval(10);
    connect(&timer_, &QTimer::timeout, this, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        texts << box->text();
        box->reject();
      }
    });
    timer_.start();
  }

 private:
  QTimer timer_;
};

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
             dir.filePath(QStringLiteral("Sorvel.ini")));
    QCOMPARE(SettingsFilePathFor(dir.filePath(QStringLiteral("Sorvel-copy")), QStringLiteral("/cfg")),
             dir.filePath(QStringLiteral("Sorvel-copy.ini")));
  }

  void unwritableFolderFallsBackToTheConfigFolder() {
    QTemporaryDir dir;
    const QString exe = dir.filePath(QStringLiteral("Sorvel"));
    ReadOnlyFolder read_only(dir.path());
    if (!read_only.ok()) QSKIP("cannot make a folder read-only here (chattr +i refused, not ext4?)");
    QCOMPARE(SettingsFilePathFor(exe, QStringLiteral("/home/u/.config/Sorvel")),
             QStringLiteral("/home/u/.config/Sorvel/Sorvel.ini"));
  }

  void programInstalledUnderUsrKeepsItsSettingsInTheConfigFolderEvenForRoot() {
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
    QFile file(dir.filePath(QStringLiteral("Sorvel.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    ReadOnlyFolder read_only(dir.path());
    if (!read_only.ok()) QSKIP("cannot make a folder read-only here (chattr +i refused, not ext4?)");
    QCOMPARE(SettingsFilePathFor(exe, QStringLiteral("/cfg")), dir.filePath(QStringLiteral("Sorvel.ini")));
  }

  void contextSavesAndLoadsTheState() {
    QTemporaryDir dir;
    // The folder is created on save, as the configuration folder may not exist yet.
    const QString path = dir.filePath(QStringLiteral("config/Sorvel/Sorvel.ini"));
    sorvel::app::AppContext context;
    context.SetSettingsPath(path);
    sorvel::ProgramState state;
    state.va_str_Path = u"/home/u/写真";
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

  void failedSaveIsReportedWithTheSystemError() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Sorvel.ini"));
    QVERIFY(QDir().mkpath(path));  // a folder where the file should be
    sorvel::app::AppContext context;
    context.SetSettingsPath(path);
    ReportCatcher catcher;
    context.SaveIni(sorvel::ProgramState{});
    QCOMPARE(catcher.texts.size(), 1);
    QVERIFY2(catcher.texts[0].contains(QStringLiteral("Number : %1").arg(EISDIR)), qPrintable(catcher.texts[0]));
    QVERIFY(catcher.texts[0].contains(QStringLiteral("Sorvel.SaveIni")));
    QVERIFY(catcher.texts[0].contains(QStringLiteral("Is a directory")));
    sorvel::ProgramState loaded;
    context.LoadIni(loaded);
    QCOMPARE(catcher.texts.size(), 2);
    QVERIFY(catcher.texts[1].contains(QStringLiteral("Sorvel.LoadIni")));
  }
  void fileAboveTheLimitIsReportedOnceAndLeftAsItIs() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Sorvel.ini"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write("[Sorvel]\nPath=/big\n") > 0);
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
    state.va_str_Path = u"/new";
    context.SaveIni(state);
    QCOMPARE(catcher.texts.size(), 1);
    QCOMPARE(Sha256(path), before);
  }
};

QTEST_MAIN(SettingsLocationTest)
#include "settings_location_test.moc"
