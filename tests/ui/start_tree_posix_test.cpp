// Starts with "サブフォルダを含める" on: the window is shown before any tree is read, a tree does
// not run into another mount below its folder, and a start that falls back to "/" lists only the
// files of "/" itself.
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScopeGuard>
#include <QtTest>

#include "ui/file_list.h"
#include "ui/folder_list.h"
#include "ui/window_fixture.h"

using namespace sorvel;
using namespace sorvel::ui;
using namespace sorvel::ui::test;

namespace {

// Set once in main, before any thread: mounts made by the tests stay in this process's own
// mount namespace.
bool PrivateMounts() {
  static const bool made = ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
                           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  return made;
}

void Write(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("bytes");
}

QStringList Shown(FileList* files) {
  QStringList names;
  for (int row = 0; row < files->count(); ++row) names << files->name(row);
  return names;
}

}  // namespace

class StartTreeTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { InitWindowTests(); }

  // The saved folder holds only folders (a camera's DCIM): the lists stay on the process's
  // folder, here "/", whose own files alone are listed, at start and when the option is turned
  // on there again.
  void fallbackToTheRootListsItsOwnFiles() {
    QTemporaryDir dir;
    Write(dir.filePath(QStringLiteral("DCIM/100CAMERA/IMG_0001.JPG")));
    const QString here = QDir::currentPath();
    QVERIFY(QDir::setCurrent(QStringLiteral("/")));
    const auto back = qScopeGuard([&] { QDir::setCurrent(here); });
    WindowFixture f(QStringLiteral("[Sorvel]\nPath=%1\n[Option]\nSubFolders=1\n").arg(dir.filePath(QStringLiteral("DCIM"))));
    auto* files = f.Find<FileList>(QStringLiteral("fil_File_01"));
    QVERIFY(f.window().isVisible());
    QCOMPARE(f.Find<FolderList>(QStringLiteral("dir_Dir_01"))->path(), QStringLiteral("/"));
    QCOMPARE(files->folder(), QStringLiteral("/"));
    QVERIFY(files->includeSubFolders());
    auto* option = f.Find<QAction>(QStringLiteral("mnu_Option_SubFolders"));
    for (int turn = 0; turn < 3; ++turn) {
      QCoreApplication::processEvents();
      for (const QString& name : Shown(files)) QVERIFY2(!name.contains(u'/'), qPrintable(name));
      if (turn == 0) option->trigger();
      if (turn == 1) option->trigger();
    }
    QVERIFY(files->includeSubFolders());
  }

  // A saved folder with a file, a folder and a card mounted below: the window shows the
  // folder's own file first, then the tree, without the card's files.
  void treeWaitsForTheWindowAndKeepsToItsMount() {
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("src"));
    Write(src + QStringLiteral("/a.jpg"));
    Write(src + QStringLiteral("/sub/b.jpg"));
    const QString card = src + QStringLiteral("/card");
    QVERIFY(QDir().mkpath(card));
    const bool mounted = PrivateMounts() && ::mount("tmpfs", QFile::encodeName(card).constData(), "tmpfs", 0, "size=64k") == 0;
    const auto unmount = qScopeGuard([&] {
      if (mounted) ::umount2(QFile::encodeName(card).constData(), MNT_DETACH);
    });
    if (mounted) Write(card + QStringLiteral("/c.jpg"));

    WindowFixture f(QStringLiteral("[Sorvel]\nPath=%1\n[Option]\nSubFolders=1\n").arg(src));
    auto* files = f.Find<FileList>(QStringLiteral("fil_File_01"));
    QVERIFY(f.window().isVisible());
    QCOMPARE(files->folder(), src);
    QCOMPARE(Shown(files), QStringList{QStringLiteral("a.jpg")});
    const QStringList tree{QStringLiteral("a.jpg"), QStringLiteral("sub/b.jpg")};
    QTRY_COMPARE(Shown(files), tree);
    QCOMPARE(f.Find<QLabel>(QStringLiteral("bar_StatusBar_01_Panel(3)"))->text(), QStringLiteral("Files : 0 / 2"));
    if (!mounted) QSKIP("no private mount namespace here: the card below was not mounted");
  }

  // A tree of more entries than one step of the walk: the window turns while it is read, and
  // the option turned off meanwhile stops it, leaving the folder's own files.
  void treeAtStartRunsWhileTheWindowTurnsAndStops() {
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("src"));
    Write(src + QStringLiteral("/a.jpg"));
    const std::size_t many = FileList::kTreeStep + 100;
    for (std::size_t i = 0; i < many; ++i) Write(src + QStringLiteral("/many/%1.jpg").arg(i));

    WindowFixture f(QStringLiteral("[Sorvel]\nPath=%1\n[Option]\nSubFolders=1\n").arg(src));
    auto* files = f.Find<FileList>(QStringLiteral("fil_File_01"));
    QStringList seen;
    bool turned = false;
    // Queued behind the walk, which the window's show queued: it runs in the walk's first pause.
    QTimer::singleShot(0, &f.window(), [&] {
      seen = Shown(files);
      turned = true;
      f.Find<QAction>(QStringLiteral("mnu_Option_SubFolders"))->trigger();
    });
    QTRY_VERIFY(turned);
    QCOMPARE(seen, QStringList{QStringLiteral("a.jpg")});
    QVERIFY(!files->includeSubFolders());
    QCoreApplication::processEvents();
    QCOMPARE(Shown(files), QStringList{QStringLiteral("a.jpg")});
  }
};

int main(int argc, char** argv) {
  PrivateMounts();
  QApplication app(argc, argv);
  StartTreeTest t;
  return QTest::qExec(&t, argc, argv);
}

#include "start_tree_posix_test.moc"
