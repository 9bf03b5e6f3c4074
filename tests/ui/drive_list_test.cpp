/*
 * Checks which volume a drive list chooses for a path, using a fixed table that mixes POSIX mount
 * points and drive letters, so both path forms are tested on any system. Each row sets a known
 * drive, then the path, and reads the choice back.
 */
#include <QtTest>

#include "desktop/volumes.h"
#include "ui/drive_list.h"

namespace {

// Roots as each system gives them: POSIX mount points and Windows drive letters.
class TableVolumes final : public sorvel::platform::Volumes {
 public:
  std::vector<sorvel::platform::Volume> MountedVolumes() const override {
    return {{QStringLiteral("/"), {}},
            {QStringLiteral("/media/u/USB"), {}},
            {QStringLiteral("C:\\"), QStringLiteral("Windows")},
            {QStringLiteral("D:\\"), {}}};
  }
  // Accepts every volume, so readiness never affects the choice.
  void CheckVolumeReady(const QString&) const override {}
};

}  // namespace

class DriveListTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void theVolumeThatHoldsAPathIsChosen_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("a folder of the root") << "/home/u" << "/";
    QTest::newRow("a folder of a mount") << "/media/u/USB/写真" << "/media/u/USB";
    // A match must end at a separator: "/media/u/USB" is only a text prefix of "/media/u/USB2",
    // which leaves "/".
    QTest::newRow("a name that only begins as a mount") << "/media/u/USB2" << "/";
    QTest::newRow("a drive's folder with its separator") << "D:\\写真\\2026" << "D:\\";
    QTest::newRow("a drive's folder with Qt's separator") << "D:/写真" << "D:\\";
    QTest::newRow("a drive's letter in lower case") << "d:\\x" << "D:\\";
    QTest::newRow("a drive's root") << "C:\\" << "C:\\";
    // "D:" alone names D's working folder, not a folder of its own: the choice stays.
    QTest::newRow("a letter without its root") << "D:" << "/media/u/USB";
  }
  void theVolumeThatHoldsAPathIsChosen() {
    QFETCH(QString, path);
    QFETCH(QString, chosen);
    const TableVolumes volumes;
    sorvel::ui::DriveList list(volumes);
    // Gives a known choice first, so the "D:" row can show that it stays.
    list.setDrive(QStringLiteral("/media/u/USB"));
    list.setDrive(path);
    QCOMPARE(list.drive(), chosen);
  }
};

QTEST_MAIN(DriveListTest)
#include "drive_list_test.moc"
