/*
 * Runs the window over a source tree with one folder closed to reading and checks the file count
 * and the status panel. The settings text turns subfolders on from the start, so the panel is
 * filled without a menu action; switching them off must empty it.
 */
#include <QFile>
#include <QLabel>
#include <QScopeGuard>
#include <QtTest>

#include "ui/browser_fixture.h"
#include "ui/file_list.h"
#include "ui/tree_fixture.h"
#include "ui/window_fixture.h"

using namespace sorvel::ui;
using namespace sorvel::ui::test;

// A folder closed by its mode bits, which only POSIX keeps.
class OptionMenuPosixTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { InitWindowTests(); }

  // A folder below that cannot be read is named in the status bar's first panel.
  void unreadFolderIsShown() {
    TreeFixture tree;
    const QString locked = tree.src + QStringLiteral("/2003/summer");
    QVERIFY(QFile::setPermissions(locked, QFileDevice::Permissions()));
    // Gives the owner's rights back on each way out, a skip or a failed check included, and before
    // the tree declared above is destroyed.
    const auto reopen = qScopeGuard([&] {
      QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    });
    if (!sorvel::test::PermissionBitsCount(locked)) QSKIP("permission bits do not apply to this process");
    WindowFixture f(tree.Ini(QStringLiteral("[Option]\nSubFolders=1\n")));
    tree.Narrow(f);
    auto* panel1 = f.Find<QLabel>(QStringLiteral("bar_StatusBar_01_Panel(1)"));
    // The tree has three matching files; the one in 2003/summer is out of reach.
    QCOMPARE(f.Find<FileList>(QStringLiteral("fil_File_01"))->count(), 2);
    QCOMPARE(panel1->text(), QStringLiteral("読めないフォルダ : 1"));
    QCOMPARE(panel1->toolTip(), QStringLiteral("2003/summer"));
    f.Find<QAction>(QStringLiteral("mnu_Option_SubFolders"))->trigger();
    QCOMPARE(panel1->text(), QString());
  }
};

int main(int argc, char** argv) {
  sorvel::test::RunWithoutDacOverride(argc, argv);
  QApplication app(argc, argv);
  OptionMenuPosixTest t;
  return QTest::qExec(&t, argc, argv);
}

#include "option_menu_posix_test.moc"
