#include <windows.h>

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <system_error>

#include "desktop/volumes.h"

using sorvel::platform::CheckVolumeReady;
using sorvel::platform::MountedVolumes;

namespace {

bool Listed(const QString& root) {
  for (const auto& v : MountedVolumes()) {
    if (v.root == root) return true;
  }
  return false;
}

// A letter the system has not given out, from the end of the alphabet where no disk lies.
QString FreeLetterRoot() {
  const DWORD used = ::GetLogicalDrives();
  for (int letter = 24; letter > 2; --letter) {
    if ((used & (DWORD{1} << letter)) == 0) return QStringLiteral("%1:\\").arg(QChar(u'A' + letter));
  }
  return {};
}

}  // namespace

class VolumesTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void theDrivesAreTheirLettersRootsInOrder() {
    const auto volumes = MountedVolumes();
    QVERIFY(!volumes.empty());
    QString previous;
    for (const auto& v : volumes) {
      QVERIFY2(QRegularExpression(QStringLiteral("^[A-Z]:\\\\$")).match(v.root).hasMatch(), qPrintable(v.root));
      QVERIFY2(previous < v.root, qPrintable(v.root));
      previous = v.root;
    }
    QVERIFY(Listed(QStringLiteral("C:\\")));
    CheckVolumeReady(QStringLiteral("C:\\"));
  }

  // A letter given to a folder (as subst does) shows up, and goes when it is taken away; a letter
  // that is gone is not ready, and the failure names it.
  void aLetterComesAndGoesWithTheSystem() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString root = FreeLetterRoot();
    QVERIFY(!root.isEmpty());
    const std::wstring device = root.left(2).toStdWString();
    const std::wstring target = QDir::toNativeSeparators(folder.path()).toStdWString();
    QVERIFY(::DefineDosDeviceW(0, device.c_str(), target.c_str()));
    const bool listed = Listed(root);
    QVERIFY(::DefineDosDeviceW(DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE, device.c_str(), target.c_str()));
    QVERIFY(listed);
    QVERIFY(!Listed(root));
    try {
      CheckVolumeReady(root);
      QFAIL("a letter that is gone was taken as ready");
    } catch (const std::system_error& e) {
      QVERIFY2(QString::fromUtf8(e.what()).contains(root), e.what());
      QVERIFY(e.code().value() != 0);
    }
  }
};

QTEST_GUILESS_MAIN(VolumesTest)
#include "volumes_win32_test.moc"
