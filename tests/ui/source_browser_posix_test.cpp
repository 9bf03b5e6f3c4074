/*
 * Drives the folder list, file list and pop-up with names and permissions that need a POSIX file
 * system. The tests create entries through system calls with raw bytes, open the folder through
 * the folder list, and then compare the decoded text on screen with the byte-preserving names
 * captured in the program state. A further test closes a folder by its mode bits and follows the
 * move there and back. The window and state come from BrowserCase, set up and taken down around
 * each test.
 */
#include <QSignalSpy>
#include <QtTest>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "desktop/qt_text.h"
#include "ui/browser_fixture.h"
#include "ui/window_fixture.h"

using namespace sorvel;
using sorvel::platform::FromQ;
using Files = std::vector<std::u16string>;

// What only a POSIX file system holds: names made of bytes that are not UTF-8, and folders closed
// by mode bits.
class SourceBrowserPosixTest : public QObject, public test::BrowserCase {
  Q_OBJECT

 private:
  // Only the folder list is told the path; the check shows that the file list has followed it.
  void Open(const QString& folder) {
    w_->folder->setPath(folder);
    QCOMPARE(w_->files->folder(), folder);
  }
  void Click(int row) {
    QTest::mouseClick(w_->files->viewport(), Qt::LeftButton, {}, RowPoint(row));
  }
  QPoint RowPoint(int row) const {
    return w_->files->visualRect(w_->files->model()->index(row, 0)).center();
  }

 private slots:
  void init() { Init(); }
  void cleanup() { Cleanup(); }

  // Names from old archives that are not UTF-8 are listed, shown decoded, and captured with the
  // bytes that name them.
  void namesThatAreNotUtf8AreListedLegiblyAndCapturedWithTheirBytes() {
    // Neither name is valid UTF-8: 0xE9 would need continuation bytes but a dot follows, and 0x83
    // cannot start a character.
    const std::string latin1 = "caf\xE9.txt", shift_jis = "\x83\x65\x83\x58\x83\x67.txt";
    const std::string folder = Dir().toStdString();
    // Qt cannot name these files to remove them with the temporary folder.
    struct Remove {
      // The destructor also runs when a failed check returns early. It is in place before the
      // files are made; unlinking one that does not exist does no harm.
      std::vector<std::string> paths;
      ~Remove() {
        for (const std::string& path : paths) ::unlink(path.c_str());
      }
    } remove{{folder + "/" + latin1, folder + "/" + shift_jis}};
    // A failed open gives -1, and closing -1 fails too, so the one comparison covers both calls.
    for (const std::string& path : remove.paths) QVERIFY(::close(::open(path.c_str(), O_CREAT | O_WRONLY, 0644)) == 0);
    Open(Dir());
    QStringList shown;
    for (int row = 0; row < w_->files->model()->rowCount(); ++row) {
      shown << w_->files->model()->index(row, 0).data().toString();
    }
    // The order of the rows is not the subject here, so both sides are compared sorted.
    shown.sort();
    QCOMPARE(shown, (QStringList{QStringLiteral("caf\u00E9.txt"), QStringLiteral("テスト.txt")}));
    w_->files->SelectAllItems();
    // Entry 0 of the captured files is an empty placeholder; the names start at 1.
    Files captured(state_->va_ary_Files.begin() + 1, state_->va_ary_Files.end());
    std::sort(captured.begin(), captured.end());
    QCOMPARE(captured, (Files{platform::TextOfSystemBytes(latin1), platform::TextOfSystemBytes(shift_jis)}));
  }

  // A dropped name that is not UTF-8 selects its file, and the capture keeps its bytes.
  void aDroppedNameThatIsNotUtf8SelectsItsFile() {
    QDir().mkpath(Dir(QStringLiteral("other")));
    const std::string latin1 = Dir(QStringLiteral("other")).toStdString() + "/caf\xE9.txt";
    struct Remove {
      std::string path;
      ~Remove() { ::unlink(path.c_str()); }
    } remove{latin1};
    QVERIFY(::close(::open(latin1.c_str(), O_CREAT | O_WRONLY, 0644)) == 0);
    // A neighbour that was not dropped, to show that only the dropped name gets selected.
    test::MakeFile(Dir(QStringLiteral("other")), QStringLiteral("b.txt"));
    // The list starts on the parent folder, so the drop must first move it to "other".
    Open(Dir());
    test::DropPaths(w_->files, {platform::ToQ(platform::TextOfSystemBytes(latin1))});
    QCOMPARE(w_->files->folder(), Dir(QStringLiteral("other")));
    QCOMPARE(w_->files->selectedNames(), QStringList{platform::ToQ(platform::TextOfSystemBytes("caf\xE9.txt"))});
    QCOMPARE(state_->va_ary_Files, (Files{u"", platform::TextOfSystemBytes("caf\xE9.txt")}));
    QCOMPARE(w_->reporter.shown, 0);
  }

  // The folder the list is on and the pop-up show a Shift-JIS folder name decoded too.
  void aFolderNameThatIsNotUtf8IsShownDecodedOnItsRowAndInThePopup() {
    const std::string folder_bytes = Dir().toStdString() + "/\x8E\xCA\x90\x5E";  // 写真
    QVERIFY(::mkdir(folder_bytes.c_str(), 0755) == 0);
    const std::string file_bytes = folder_bytes + "/a.txt";
    struct Remove {
      std::string file, folder;
      // The file goes before its folder, since rmdir removes empty folders only.
      ~Remove() {
        ::unlink(file.c_str());
        ::rmdir(folder.c_str());
      }
    } remove{file_bytes, folder_bytes};
    QVERIFY(::close(::open(file_bytes.c_str(), O_CREAT | O_WRONLY, 0644)) == 0);
    Open(platform::ToQ(platform::TextOfSystemBytes(folder_bytes)));
    QCOMPARE(w_->folder->currentItem()->text(), QStringLiteral("写真"));
    // The pop-up describes the current item, and a right press does not change that, so the row is
    // made current first.
    Click(0);
    QTest::mousePress(w_->files->viewport(), Qt::RightButton, {}, RowPoint(0));
    QVERIFY(w_->info->isVisible());
    QCOMPARE(w_->info->toPlainText().section(u'\n', 0, 0), u' ' + Dir() + QStringLiteral("/写真/a.txt "));
    QTest::mouseRelease(w_->files->viewport(), Qt::RightButton, {}, RowPoint(0));
  }

  void unreadableFolderMovesBackAndReports() {
    test::MakeFile(Dir(QStringLiteral("src")), QStringLiteral("a.txt"));
    QDir().mkpath(Dir(QStringLiteral("src/closed")));
    test::MakeFile(Dir(QStringLiteral("src/closed")), QStringLiteral("secret.txt"));
    // No permission at all, which is why the file inside had to be made before.
    QFile::setPermissions(Dir(QStringLiteral("src/closed")), {});
    if (!test::PermissionBitsCount(Dir(QStringLiteral("src/closed")))) {
      QSKIP("running as root without setpriv: permission bits cannot make a folder unreadable");
    }
    Open(Dir(QStringLiteral("src")));
    // Emptied so that the last check passes only if the text is built again during the failed
    // move.
    state_->va_str_AddDirStr.clear();
    QSignalSpy moves(w_->folder, &ui::FolderList::pathChanged);

    w_->folder->setPath(Dir(QStringLiteral("src/closed")));

    // One report for the whole detour: the move back to a readable folder adds none.
    QCOMPARE(w_->reporter.shown, 1);
    QCOMPARE(w_->reporter.last_number, EACCES);
    QCOMPARE(w_->reporter.last_source, u"frm_Main.dir_Dir_01_Change");
    QCOMPARE(moves.count(), 2);  // there, then back
    QCOMPARE(w_->folder->path(), Dir(QStringLiteral("src")));
    QCOMPARE(state_->va_str_Path, FromQ(Dir(QStringLiteral("src"))));
    QCOMPARE(w_->files->folder(), Dir(QStringLiteral("src")));
    QCOMPARE(w_->files->name(0), QStringLiteral("a.txt"));
    QVERIFY(QStringView(state_->va_str_AddDirStr).endsWith(u"src"));  // rebuilt for the folder moved back to
  }
};

int main(int argc, char** argv) {
  // QApplication removes the options it knows from argc and argv, so this call stands before it
  // and sees the full command line.
  test::RunWithoutDacOverride(argc, argv);
  QApplication app(argc, argv);
  ui::test::InitWindowTests();
  SourceBrowserPosixTest t;
  return QTest::qExec(&t, argc, argv);
}

#include "source_browser_posix_test.moc"
