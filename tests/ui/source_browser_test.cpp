/*
 * Drives the source side of the main window: drive list, folder list, file list, name pattern,
 * information pop-up and drops. Most tests build a small tree under Dir(), send real mouse and key
 * events to the widgets, and then compare what the lists and status panels show with what the
 * program state has captured. Tests of large folders use lists of their own, whose yield callback
 * lets another action cut into a read. The last large test compares a refreshed list with a newly
 * built one. BrowserCase supplies the window, the state and a reporter that counts messages.
 */
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <vector>

#include "desktop/qt_text.h"
#include "listing/browsing.h"
#include "ui/browser_fixture.h"
#include "ui/window_fixture.h"

using namespace sorvel;
using sorvel::platform::FromQ;
using sorvel::platform::ToQ;
using Files = std::vector<std::u16string>;

class SourceBrowserTest : public QObject, public test::BrowserCase {
  Q_OBJECT

 private:
  // Setting the path on the folder list has to carry the file list along. A failed QCOMPARE
  // returns from this helper only, and the calling test goes on.
  void Open(const QString& folder) {
    w_->folder->setPath(folder);
    QCOMPARE(Native(w_->files->folder()), Native(folder));
  }
  // The lists keep Qt's form of a path; the window shows and keeps the system's.
  static QString Native(const QString& path) { return QDir::toNativeSeparators(path); }
  // The row's text is only the folder's name; the full path is kept under kPathRole.
  static QString ItemPath(const QListWidgetItem* item) {
    return Native(item->data(ui::FolderList::kPathRole).toString());
  }
  // The rectangle is in viewport coordinates, so the events must go to the viewport and not to the
  // list itself.
  void Click(int row, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const QRect r = w_->files->visualRect(w_->files->model()->index(row, 0));
    QTest::mouseClick(w_->files->viewport(), Qt::LeftButton, mods, r.center());
  }
  void DoubleClick(int row) { test::DoubleClick(w_->files, RowPoint(row)); }
  QPoint RowPoint(int row) const {
    return w_->files->visualRect(w_->files->model()->index(row, 0)).center();
  }
  QString Panel2() const { return w_->panel2->text(); }
  QString Panel3() const { return w_->panel3->text(); }
  // A line break follows each line, the last included, so further text can be appended directly.
  static QString Lines(std::initializer_list<const char16_t*> lines) {
    QString text;
    for (const char16_t* l : lines) text += QString::fromUtf16(l) + u'\n';
    return text;
  }
  // The names "0" .. "count - 1".
  static QStringList Numbered(int count) {
    QStringList names;
    for (int i = 0; i < count; ++i) names << QString::number(i);
    return names;
  }
  // Twelve files f1.txt .. f12.txt.
  void MakeTwelve(const QString& folder) {
    for (int i = 1; i <= 12; ++i) test::MakeFile(folder, QStringLiteral("f%1.txt").arg(i));
  }

 private slots:
  // QtTest runs init and cleanup around each test function and each data row. The tests rely on
  // this: they count reports from zero and expect no files of an earlier test.
  void init() { Init(); }
  void cleanup() { Cleanup(); }

  void folderChangeUpdatesPathListAndCounts() {
    MakeTwelve(Dir(QStringLiteral("twelve")));
    QDir().mkpath(Dir(QStringLiteral("empty")));
    QDir().mkpath(Dir(QStringLiteral("twelve/sub")));
    // The hidden file is the thirteenth beside f1 to f12, which gives the "0 / 13" below; the
    // subfolder is not counted.
    test::Hide(test::MakeFile(Dir(QStringLiteral("twelve")), QStringLiteral(".hidden")));

    Open(Dir(QStringLiteral("empty")));
    QCOMPARE(state_->va_str_Path, FromQ(Dir(QStringLiteral("empty"))));
    QVERIFY(QStringView(state_->va_str_AddDirStr).endsWith(u"empty"));  // rebuilt for the folder
    QCOMPARE(Panel2(), QStringLiteral("MaxStrings : 0"));
    QCOMPARE(Panel3(), QStringLiteral("Files : 0 / 0"));
    QVERIFY(w_->panel3->alignment() & Qt::AlignRight);

    Open(Dir(QStringLiteral("twelve")));
    QCOMPARE(Panel3(), QStringLiteral("Files : 0 / 13"));
    // Natural order, hidden files listed, folders not.
    QCOMPARE(w_->files->name(0), QStringLiteral(".hidden"));
    QCOMPARE(w_->files->name(1), QStringLiteral("f1.txt"));
    QCOMPARE(w_->files->name(2), QStringLiteral("f2.txt"));
    // Row 12 is the last of the thirteen. Digits compare by value; compared as plain text, f12.txt
    // would come right after f1.txt.
    QCOMPARE(w_->files->name(12), QStringLiteral("f12.txt"));

    QFile::remove(Dir(QStringLiteral("twelve/.hidden")));
    // The path is the one already open. Setting it again must still read the folder, so the total
    // drops from 13 to 12.
    Open(Dir(QStringLiteral("twelve")));
    QCOMPARE(Panel2(), QStringLiteral("MaxStrings : 0"));
    QCOMPARE(Panel3(), QStringLiteral("Files : 0 / 12"));
  }

  // The order the desktop's file managers give for the user's language (here C or Japanese).
  void fileListInTheLanguagesOrder_data() {
    // A single column holds the names in the order expected; the test creates them in another
    // order.
    QTest::addColumn<QStringList>("sorted");
    // The values are 2, 10 and 11. By code point the ASCII digits would come first and the
    // full-width 2 last.
    QTest::newRow("full_width_digits_by_value")
        << QStringList{QStringLiteral("写真２.png"), QStringLiteral("写真10.png"), QStringLiteral("写真１１.png")};
    // Katakana has higher code points than hiragana, so a comparison by code would turn these two
    // round.
    QTest::newRow("katakana_before_later_hiragana")
        << QStringList{QStringLiteral("アイウ"), QStringLiteral("かきく")};
    QTest::newRow("half_width_kana_beside_full_width")
        << (test::KanaOfBothWidths() << QStringLiteral("かきく"));
    // By code point the umlaut would follow "z"; here it belongs between "a" and "b".
    QTest::newRow("umlaut_beside_its_letter")
        << QStringList{QStringLiteral("a.txt"), QStringLiteral("Ä.txt"), QStringLiteral("b.txt"), QStringLiteral("z.txt")};
  }
  void fileListInTheLanguagesOrder() {
    QFETCH(QStringList, sorted);
    // The row's tag names the folder, so the files of one row stay apart from those of another.
    const QString folder = Dir(QString::fromLatin1(QTest::currentDataTag()));
    // Created from last to first, so a list that merely kept the order of creation would fail.
    for (auto it = sorted.crbegin(); it != sorted.crend(); ++it) test::MakeFile(folder, *it);
    for (const QString& name : sorted) QDir().mkpath(folder + QStringLiteral("/sub/") + name);
    Open(folder);
    QStringList shown;
    for (int row = 0; row < w_->files->count(); ++row) shown << w_->files->name(row);
    QCOMPARE(shown, sorted);
    // The folder list orders the same way.
    Open(folder + QStringLiteral("/sub"));
    // The chain of parent folders comes first in the list, so the subfolders are its last
    // sorted.size() rows.
    const int first_sub = w_->folder->count() - static_cast<int>(sorted.size());
    QStringList folders;
    for (int row = first_sub; row < w_->folder->count(); ++row) {
      folders << QFileInfo(ItemPath(w_->folder->item(row))).fileName();
    }
    QCOMPARE(folders, sorted);
  }

  void folderListShowsChainThenSubfoldersAndOpensOnDoubleClick() {
    QDir().mkpath(Dir(QStringLiteral("top/b10")));
    QDir().mkpath(Dir(QStringLiteral("top/b9")));
    test::MakeFile(Dir(QStringLiteral("top/b9")), QStringLiteral("x.txt"));
    Open(Dir(QStringLiteral("top")));

    QStringList paths;
    for (int i = 0; i < w_->folder->count(); ++i) paths << ItemPath(w_->folder->item(i));
    QCOMPARE(paths.first(), Root());
    // The chain ends in the open folder, followed by its subfolders in natural order: b9 before
    // b10.
    QCOMPARE(paths.mid(paths.size() - 3),
             (QStringList{Dir(QStringLiteral("top")), Dir(QStringLiteral("top/b9")),
                          Dir(QStringLiteral("top/b10"))}));
    // The current row is the open folder's own, third from the end as two subfolders follow it.
    QCOMPARE(w_->folder->currentRow(), paths.size() - 3);

    // Second from the end is b9, the only one of the two that holds a file to recognise it by.
    QListWidgetItem* b9 = w_->folder->item(static_cast<int>(paths.size()) - 2);
    test::DoubleClick(w_->folder, w_->folder->visualItemRect(b9).center());
    QCOMPARE(Native(w_->folder->path()), Dir(QStringLiteral("top/b9")));
    QCOMPARE(state_->va_str_Path, FromQ(Dir(QStringLiteral("top/b9"))));
    QCOMPARE(w_->files->name(0), QStringLiteral("x.txt"));
    QCOMPARE(Panel3(), QStringLiteral("Files : 0 / 1"));
  }

  void doubleClickOnAVanishedFolderShowsTheFolderItStaysOn() {
    QDir().mkpath(Dir(QStringLiteral("top/gone")));
    QDir().mkpath(Dir(QStringLiteral("top/kept")));
    Open(Dir(QStringLiteral("top")));
    const int top = w_->folder->currentRow();
    // "gone" sorts before "kept", so it stands directly below the open folder.
    QListWidgetItem* gone = w_->folder->item(top + 1);
    QCOMPARE(ItemPath(gone), Dir(QStringLiteral("top/gone")));
    QVERIFY(QDir().rmdir(Dir(QStringLiteral("top/gone"))));  // removed from outside
    // The row is still there, as the list has not been read since the removal. Only opening it
    // finds out.
    test::DoubleClick(w_->folder, w_->folder->visualItemRect(gone).center());
    QCOMPARE(w_->reporter.shown, 1);
    QCOMPARE(w_->reporter.last_source, std::u16string(u"frm_Main.dir_Dir_01_DblClick"));
    QCOMPARE(Native(w_->folder->path()), Dir(QStringLiteral("top")));
    QStringList paths;
    for (int i = top; i < w_->folder->count(); ++i) paths << ItemPath(w_->folder->item(i));
    // The failed opening also reads the subfolders again: the vanished one has left the list and
    // the other has moved up.
    QCOMPARE(paths, (QStringList{Dir(QStringLiteral("top")), Dir(QStringLiteral("top/kept"))}));
    QCOMPARE(w_->folder->currentRow(), top);
    QCOMPARE(state_->va_str_Path, FromQ(Dir(QStringLiteral("top"))));
  }

  void typingInTheFolderListGoesToTheFolderOfThatName() {
    // Three names with the same first letter, so that one typed key cannot decide between them.
    for (const char* sub : {"temp", "tmp", "tools"}) QDir().mkpath(Dir(QStringLiteral("top/") + sub));
    Open(Dir(QStringLiteral("top")));
    const int top = w_->folder->currentRow();
    QCOMPARE(w_->folder->item(top + 2)->text(), QStringLiteral("tmp"));
    // The depth grows by one from the open folder to its subfolders.
    QCOMPARE(w_->folder->item(top + 2)->data(ui::FolderList::kDepthRole).toInt(),
             w_->folder->item(top)->data(ui::FolderList::kDepthRole).toInt() + 1);
    w_->folder->setFocus();
    // "t" alone fits temp, tmp and tools; with "m" only tmp is left. The keys follow each other
    // without delay, so they count as one search.
    QTest::keyClicks(w_->folder, QStringLiteral("tm"));
    QCOMPARE(ItemPath(w_->folder->currentItem()), Dir(QStringLiteral("top/tmp")));
    QCOMPARE(Native(w_->folder->path()), Dir(QStringLiteral("top")));  // chosen, not opened
  }

  void captureSecondAndFifthInListOrder() {
    MakeTwelve(Dir());
    Open(Dir());
    // Row 4 (f5.txt) is clicked before row 1 (f2.txt), yet the capture must hold them in the order
    // of the list.
    Click(4);
    Click(1, Qt::ControlModifier);
    QCOMPARE(state_->va_ary_Files, (Files{u"", u"f2.txt", u"f5.txt"}));
    // Both names have six characters, the ending included, and the panel gives the longest
    // selected length.
    QCOMPARE(Panel2(), QStringLiteral("MaxStrings : 6"));
    QCOMPARE(Panel3(), QStringLiteral("Files : 2 / 12"));
    // A second Ctrl click takes the row out again and the capture follows.
    Click(1, Qt::ControlModifier);
    QCOMPARE(state_->va_ary_Files, (Files{u"", u"f5.txt"}));
  }

  void longestNameCountsCharactersNotBytes() {
    // The lengths are 5, 12 and 8 characters. In UTF-8 the Japanese name takes 24 bytes, so
    // counting bytes would show 24 instead of 12.
    for (const char16_t* n : {u"abcde", u"123456789012", u"写真フォルダ画像"}) {
      test::MakeFile(Dir(), QString::fromUtf16(n));
    }
    Open(Dir());
    w_->files->SelectAllItems();
    QCOMPARE(Panel2(), QStringLiteral("MaxStrings : 12"));
    QCOMPARE(Panel3(), QStringLiteral("Files : 3 / 3"));
    // Without the 12-character name the longest has 8 characters, so the maximum must also go down
    // when the selection shrinks.
    w_->files->SelectNames({QStringLiteral("abcde"), QStringLiteral("写真フォルダ画像")});
    QCOMPARE(Panel2(), QStringLiteral("MaxStrings : 8"));
  }

  void selectAllOnlyWithCtrlA_data() {
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("selected");
    // The modifiers have to be exactly Ctrl; one more or none must select nothing.
    QTest::newRow("ctrl_a") << int(Qt::ControlModifier) << 12;
    QTest::newRow("ctrl_shift_a") << int(Qt::ControlModifier | Qt::ShiftModifier) << 0;
    QTest::newRow("ctrl_alt_a") << int(Qt::ControlModifier | Qt::AltModifier) << 0;
    QTest::newRow("plain_a") << int(Qt::NoModifier) << 0;
  }
  void selectAllOnlyWithCtrlA() {
    QFETCH(int, modifiers);
    QFETCH(int, selected);
    MakeTwelve(Dir());
    Open(Dir());
    w_->files->setFocus();
    // Watching starts after the folder is open and focused, so only changes caused by the key are
    // counted.
    QSignalSpy changes(w_->files, &ui::FileList::selectionChangedByAnyone);
    QTest::keyClick(w_->files, Qt::Key_A, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(w_->files->SelectionCounts().first, selected);
    if (selected > 0) {
      QCOMPARE(changes.count(), 1);  // one selection change, so one capture
      // The expected capture starts with the empty entry 0, followed by the twelve names in list
      // order.
      Files all{u""};
      for (int i = 0; i < 12; ++i) all.push_back(FromQ(w_->files->name(i)));
      QCOMPARE(state_->va_ary_Files, all);
      QCOMPARE(Panel3(), QStringLiteral("Files : 12 / 12"));
    }
  }

  void patternReloadsWithoutChangingCountsAndEntersHistory() {
    // Natural order puts d1 to d6 before t1 to t6, so rows 0 and 1, selected below, are files that
    // the new pattern leaves out.
    for (int i = 1; i <= 6; ++i) {
      test::MakeFile(Dir(), QStringLiteral("t%1.txt").arg(i));
      test::MakeFile(Dir(), QStringLiteral("d%1.dat").arg(i));
    }
    Open(Dir());
    Click(0);
    Click(1, Qt::ControlModifier);
    QCOMPARE(Panel3(), QStringLiteral("Files : 2 / 12"));

    // The box needs the focus now, because it is losing the focus later that enters the pattern
    // into the history.
    w_->pattern->setFocus();
    w_->pattern->lineEdit()->selectAll();
    // The list reacts to the typed text itself; no Enter is sent before the count is checked.
    QTest::keyClicks(w_->pattern->lineEdit(), QStringLiteral("*.txt"));
    QCOMPARE(w_->files->count(), 6);
    QCOMPARE(w_->files->name(0), QStringLiteral("t1.txt"));
    // The panel still shows the old figures although the list is down to 6 rows and the capture is
    // already empty. The key press further down brings it up to date.
    QCOMPARE(Panel3(), QStringLiteral("Files : 2 / 12"));
    QCOMPARE(state_->va_ary_Files, Files{u""});

    w_->files->setFocus();  // leaving the pattern box enters the pattern into its history
    QCOMPARE(state_->va_ary_FilePattern(1), u"*.txt");
    QCOMPARE(w_->pattern->count(), 2);
    QCOMPARE(w_->pattern->itemText(1), QStringLiteral("*.txt"));
    QCOMPARE(w_->pattern->currentText(), QStringLiteral("*.txt"));

    QTest::keyClick(w_->files, Qt::Key_Control);  // any key press refreshes the counts
    QCOMPARE(Panel3(), QStringLiteral("Files : 0 / 6"));

    w_->pattern->setFocus();
    // Going back to "*.*" must not lengthen the history: the box stays at two entries and slot 2
    // stays empty.
    w_->pattern->setEditText(QStringLiteral("*.*"));
    w_->files->setFocus();
    QCOMPARE(w_->pattern->count(), 2);
    QCOMPARE(state_->va_ary_FilePattern(2), u"");
  }

  void popupDescribesCurrentItemWhileRightButtonHeld() {
    // 2048 bytes are exactly 2 KB, which gives the "2.00 KB" expected in the pop-up.
    const QString bin = Native(test::MakeFile(Dir(), QStringLiteral("a.bin"), 2048));
    test::MakeFile(Dir(), QStringLiteral("b.txt"), 1);
    // A long name makes the pop-up wider than the list's distance from the window's left edge.
    const QString ro_name = QStringLiteral("c_ro_") + QString(150, u'r') + QStringLiteral(".txt");
    const QString ro = test::MakeFile(Dir(), ro_name, 0);
    QFile::setPermissions(ro, QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup | QFile::ReadOther);
    Open(Dir());
    Click(0);

    // The press is on row 1 while row 0 is current. The pop-up takes its position from the pointer
    // and its contents from the current item.
    QTest::mousePress(w_->files->viewport(), Qt::RightButton, {}, RowPoint(1));
    QCOMPARE(w_->files->currentName(), QStringLiteral("a.bin"));  // a right press moves nothing
    QCOMPARE(w_->files->selectedNames(), QStringList{QStringLiteral("a.bin")});
    QVERIFY(w_->info->isVisible());
    // The lines are path, name, size and then the attributes, the first three with a space on
    // either side.
    QCOMPARE(w_->info->toPlainText(),
             Lines({(u" " + FromQ(bin) + u" ").c_str(), u" a.bin ", u" 2.00 KB "}) +
                 test::NewFileAttributeLines().plain + u'\n');
    // Bottom edge at the pointer, centred on it.
    const QPoint at = w_->files->viewport()->mapTo(w_->info->parentWidget(), RowPoint(1));
    // QRect's bottom() is top + height - 1, so one is added to get the edge itself.
    QCOMPARE(w_->info->geometry().bottom() + 1, at.y());
    QCOMPARE(w_->info->x(), at.x() - w_->info->width() / 2);
    QCOMPARE(w_->info->height(), w_->info_label->height());
    QVERIFY(w_->info->width() > w_->info_label->width());
    // A picture is saved only when the environment variable names a folder for it; otherwise the
    // test writes none.
    if (const QString shots = qEnvironmentVariable("SORVEL_SCREENSHOTS"); !shots.isEmpty()) {
      QDir().mkpath(shots);
      w_->window->grab().save(shots + QStringLiteral("/source_browser_popup.png"));
    }
    QTest::mouseRelease(w_->files->viewport(), Qt::RightButton, {}, RowPoint(1));
    QVERIFY(!w_->info->isVisible());

    // Only the rest needs a read-only file. QSKIP leaves the function, so it stands after the
    // checks that work for any user.
    if (QFileInfo(ro).isWritable()) {
      QSKIP("running as root without setpriv: a file cannot be made read-only for this user");
    }
    Click(2);
    // With the pointer at x = 1, centring would put the left edge of the pop-up outside the
    // window.
    QTest::mousePress(w_->files->viewport(), Qt::RightButton, {}, QPoint(1, RowPoint(2).y()));
    QVERIFY(w_->info->isVisible());
    QCOMPARE(w_->info->x(), 0);  // near the left edge the pop-up starts at 0
    QCOMPARE(w_->info->toPlainText().split(u'\n').value(3), test::NewFileAttributeLines().read_only);
    QTest::mouseRelease(w_->files->viewport(), Qt::RightButton);
    QVERIFY(!w_->info->isVisible());
    QCOMPARE(w_->reporter.shown, 0);
  }

  void doubleClickOpensNormalFilesOnly() {
    const QString normal = Native(test::MakeFile(Dir(), QStringLiteral("n.txt")));
    test::Hide(test::MakeFile(Dir(), QStringLiteral(".hidden")));
    Open(Dir());
    // The hidden file sorts first, so row 0 is .hidden and row 1 is n.txt.
    DoubleClick(0);
    QCOMPARE(w_->shell->opened, QStringList{});
    DoubleClick(1);
    QCOMPARE(w_->shell->opened, QStringList{normal});
  }

  void dropSelectsExactlyTheDroppedNames_data() {
    // Dropped names are relative to Dir(). The expected folder and selection are what the lists
    // show after the drop.
    QTest::addColumn<bool>("onto_files");
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<QString>("folder_after");
    QTest::addColumn<QStringList>("selected");
    // Given out of order and with a .dat file: the selection must come back in list order and
    // without x.dat, which the *.txt pattern hides.
    const QStringList from_other = {QStringLiteral("other/b2.txt"), QStringLiteral("other/x.dat"),
                                    QStringLiteral("other/b1.txt")};
    QTest::newRow("another_folder_onto_files")
        << true << from_other << QStringLiteral("other")
        << QStringList{QStringLiteral("b1.txt"), QStringLiteral("b2.txt")};
    QTest::newRow("another_folder_onto_folders")
        << false << from_other << QStringLiteral("other")
        << QStringList{QStringLiteral("b1.txt"), QStringLiteral("b2.txt")};
    // The first entry decides whether the list moves, and a folder does not move it. The second is
    // then looked up by name alone, so the shared.txt in "src" is selected although the one in
    // "other" was dropped.
    QTest::newRow("folder_first_does_not_move")
        << true << QStringList{QStringLiteral("other"), QStringLiteral("other/shared.txt")}
        << QStringLiteral("src") << QStringList{QStringLiteral("shared.txt")};
    // A hidden file in first place does not move the list either, but the plain file after it is
    // still selected.
    QTest::newRow("hidden_file_first_does_not_move")
        << true << QStringList{QStringLiteral("other/.h.txt"), QStringLiteral("src/a1.txt")}
        << QStringLiteral("src") << QStringList{QStringLiteral("a1.txt")};
  }
  void dropSelectsExactlyTheDroppedNames() {
    QFETCH(bool, onto_files);
    QFETCH(QStringList, dropped);
    QFETCH(QString, folder_after);
    QFETCH(QStringList, selected);
    for (const char* n : {"a1.txt", "a2.txt", "shared.txt"}) test::MakeFile(Dir("src"), n);
    // b3.txt is shown after the move but never dropped, so it would reveal a drop that selects too
    // much.
    for (const char* n : {"b1.txt", "b2.txt", "b3.txt", "x.dat", "shared.txt", ".h.txt"}) {
      test::MakeFile(Dir("other"), n);
    }
    test::Hide(Dir("other/.h.txt"));
    w_->pattern->setEditText(QStringLiteral("*.txt"));
    Open(Dir(QStringLiteral("src")));
    // Selects a2.txt, which no row drops. A drop that added to the selection instead of replacing
    // it would keep it where the folder stays the same.
    Click(1);
    QStringList paths;
    for (const QString& d : dropped) paths << Dir(d);
    // Both branches are cast to the common base, since a conditional expression needs one type and
    // the two list classes differ.
    test::DropPaths(onto_files ? static_cast<QAbstractScrollArea*>(w_->files)
                               : static_cast<QAbstractScrollArea*>(w_->folder),
                    paths);
    QCOMPARE(Native(w_->folder->path()), Dir(folder_after));
    QCOMPARE(Native(w_->files->folder()), Dir(folder_after));
    QCOMPARE(w_->files->selectedNames(), selected);
    Files captured{u""};
    for (const QString& s : selected) captured.push_back(FromQ(s));
    QCOMPARE(state_->va_ary_Files, captured);
    QCOMPARE(Panel3(), QStringLiteral("Files : %1 / %2").arg(selected.size()).arg(w_->files->count()));
    QCOMPARE(w_->reporter.shown, 0);
  }

  void driveNotReadyGoesBackToTheFolderVolume() {
    test::MakeFile(Dir(), QStringLiteral("a.txt"));
    w_->browser->MoveToPath(FromQ(Dir()));  // the drive list follows, as on every move the window makes
    const QString volume = w_->drive->drive();
    // The path does not exist, so choosing this entry must fail like a drive without a medium.
    w_->drive->AddVolume(QStringLiteral("/sorvel-unplugged-stick"), QStringLiteral("USB"));
    // The added volume is the last entry. Choosing it starts the move, which fails, is reported
    // once and puts the former volume back.
    w_->drive->setCurrentIndex(w_->drive->count() - 1);
    QCOMPARE(w_->reporter.shown, 1);
    QCOMPARE(w_->drive->drive(), volume);
    QCOMPARE(Native(w_->folder->path()), Dir());
  }

  void choosingADriveMovesToItsRoot() {
    Open(Dir());
    w_->drive->AddVolume(QStringLiteral("/sorvel-other-volume"));
    {
      // The box has to stand on another entry first, because choosing the current index again
      // would send no signal. Blocking keeps this preparation from starting a move itself.
      const QSignalBlocker quiet(w_->drive);
      w_->drive->setCurrentIndex(w_->drive->count() - 1);
    }
    w_->drive->setCurrentIndex(w_->drive->findData(Root()));
    QCOMPARE(w_->reporter.shown, 0);
    QCOMPARE(Native(w_->folder->path()), Root());
    QCOMPARE(state_->va_str_Path, FromQ(Root()));
    QCOMPARE(Native(w_->files->folder()), Root());
  }

  void moveToPathNeedsAPlainFile() {
    test::MakeFile(Dir(QStringLiteral("plain")), QStringLiteral("a.txt"));
    // A folder whose only file is hidden counts as having none to show.
    test::Hide(test::MakeFile(Dir(QStringLiteral("hidden_only")), QStringLiteral(".a")));
    Open(Dir(QStringLiteral("plain")));
    // The move is dropped without a message: the folder stays and the reporter is still at 0 at
    // the end.
    w_->browser->MoveToPath(FromQ(Dir(QStringLiteral("hidden_only"))));
    QCOMPARE(Native(w_->folder->path()), Dir(QStringLiteral("plain")));
    w_->browser->MoveToPath(FromQ(Dir(QStringLiteral("gone"))));
    QCOMPARE(Native(w_->folder->path()), Dir(QStringLiteral("plain")));
    // Starts from another folder, so that arriving in "plain" proves that this move was made.
    Open(Dir());
    w_->browser->MoveToPath(FromQ(Dir(QStringLiteral("plain"))));
    QCOMPARE(Native(w_->folder->path()), Dir(QStringLiteral("plain")));
    QCOMPARE(state_->va_str_Path, FromQ(Dir(QStringLiteral("plain"))));
    QCOMPARE(w_->reporter.shown, 0);
  }

  void largeFolderReadOvertakenByANewerReadKeepsTheNewer() {
    // Ten above the threshold, so the folder is read in steps and the yield callback gets its
    // turn.
    const int many = static_cast<int>(ui::FileList::kReadInStepsAbove) + 10;
    QDir().mkpath(Dir(QStringLiteral("many")));
    test::MakeEmptyFiles(Dir(QStringLiteral("many")), Numbered(many));
    test::MakeFile(Dir(QStringLiteral("few")), QStringLiteral("only.txt"));
    const platform::SystemBrowsing browsing;
    ui::FileList list(browsing);
    bool overtaken = false;
    list.SetYield([&] {
      if (overtaken) return;
      // Set before the nested setFolder, so that a yield coming from within that call returns at
      // once instead of nesting further.
      overtaken = true;  // the user opens another folder while the large one is being read
      list.setFolder(Dir(QStringLiteral("few")));
    });
    // The nested call for "few" finishes inside this one. When the outer read resumes, it must
    // drop its own result.
    list.setFolder(Dir(QStringLiteral("many")));
    // Shows that the read did yield; without that, the checks after it would say nothing about
    // overtaking.
    QVERIFY(overtaken);
    QCOMPARE(Native(list.folder()), Dir(QStringLiteral("few")));
    QCOMPARE(list.count(), 1);

    // The same folder read undisturbed must arrive complete, so the abandoned read has left
    // nothing behind that stops a later one.
    list.SetYield([] {});
    list.setFolder(Dir(QStringLiteral("many")));
    QCOMPARE(list.count(), many);
    QCOMPARE(list.name(0), QStringLiteral("0"));
    // The names are plain numbers ordered by value, so the last row is many - 1.
    QCOMPARE(list.name(many - 1), QString::number(many - 1));
  }

  void largeFolderMoveOvertakenInTheFolderListKeepsTheNewer() {
    // The folder list shows no files, but it has to pass over them to find the subfolders, so many
    // files make its read long enough to yield.
    const int many = static_cast<int>(ui::FolderList::kReadStep) + 10;
    QDir().mkpath(Dir(QStringLiteral("many/sub")));
    test::MakeEmptyFiles(Dir(QStringLiteral("many")), Numbered(many));
    QDir().mkpath(Dir(QStringLiteral("few/inner")));
    const platform::SystemBrowsing browsing;
    ui::FolderList list(browsing);
    int changes = 0;
    QObject::connect(&list, &ui::FolderList::pathChanged, [&] { ++changes; });
    bool overtaken = false;
    list.SetYield([&] {
      if (overtaken) return;
      overtaken = true;  // the user opens another folder while the large one is being read
      list.setPath(Dir(QStringLiteral("few")));
    });
    list.setPath(Dir(QStringLiteral("many")));
    QVERIFY(overtaken);
    QCOMPARE(Native(list.path()), Dir(QStringLiteral("few")));
    // Only the move that counts is announced; the overtaken one must not send pathChanged
    // afterwards.
    QCOMPARE(changes, 1);
    // The last row comes from "few"; leftovers of the large folder would show many/sub here.
    QCOMPARE(ItemPath(list.item(list.count() - 1)), Dir(QStringLiteral("few/inner")));
  }

  // A select-all or a click that comes while a large folder is being read again acts on the
  // list that the read leaves.
  void inputDuringAReloadActsOnTheNewList_data() {
    QTest::addColumn<bool>("select_all");
    QTest::newRow("ctrl_a") << true;
    QTest::newRow("click") << false;
  }
  void inputDuringAReloadActsOnTheNewList() {
    QFETCH(bool, select_all);
    const int many = static_cast<int>(ui::FileList::kReadInStepsAbove) + 10;
    QDir().mkpath(Dir(QStringLiteral("many")));
    QStringList names;
    // Padded to five digits, so i = 42 gives f00042 and the names have equal length.
    for (int i = 0; i < many; ++i) names << QStringLiteral("f%1").arg(i, 5, 10, QLatin1Char('0'));
    test::MakeEmptyFiles(Dir(QStringLiteral("many")), names);
    Open(Dir(QStringLiteral("many")));
    // Taken before the reload. The click hits this point, and so whichever file is in the first
    // row by the time it is handled.
    const QPoint first_row = RowPoint(0);
    w_->files->setFocus();
    // Queued as the user's keys and clicks are: they arrive while the read yields.
    if (select_all) {
      // The event queue takes ownership of posted events, so they are created with new and not
      // deleted here.
      QCoreApplication::postEvent(
          w_->files, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier));
      QCoreApplication::postEvent(
          w_->files, new QKeyEvent(QEvent::KeyRelease, Qt::Key_A, Qt::ControlModifier));
    } else {
      for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The last button argument is the state after the event: held down for the press, none for
        // the release.
        QCoreApplication::postEvent(
            w_->files->viewport(),
            new QMouseEvent(type, first_row, w_->files->viewport()->mapToGlobal(first_row),
                            Qt::LeftButton, type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                            Qt::NoModifier));
      }
    }
    // Starts the reload with the input already waiting in the queue.
    w_->pattern->setEditText(QStringLiteral("f1*"));
    // The input may be acted on only after the read has ended, so the test waits for a selection
    // with the event loop running.
    QTRY_VERIFY(w_->files->SelectionCounts().first > 0);
    // "f1*" matches f10000 to f19999, which is 10000 names. This holds while the folder has at
    // least 20000 files and at most 100000.
    QCOMPARE(w_->files->count(), 10000);
    QCOMPARE(w_->files->name(0), QStringLiteral("f10000"));
    if (select_all) {
      QCOMPARE(Panel3(), QStringLiteral("Files : 10000 / 10000"));
      // The 10000 names and the empty entry 0.
      QCOMPARE(state_->va_ary_Files.size(), std::size_t{10001});
    } else {
      QCOMPARE(w_->files->selectedNames(), QStringList{QStringLiteral("f10000")});
      QCOMPARE(state_->va_ary_Files, (Files{u"", u"f10000"}));
      QCOMPARE(Panel3(), QStringLiteral("Files : 1 / 10000"));
    }
    QCOMPARE(w_->reporter.shown, 0);
  }

  // The same road in the program's own window: start-up moves there, the counts reach the status
  // bar, the pop-up sits at the pointer through the window's frames, a drop moves and selects.
  void realWindowCountsPopupAndDrop() {
    for (const char* n : {"a.txt", "b.txt", "c.txt"}) test::MakeFile(Dir("src"), n);
    test::MakeFile(Dir("other"), "d.txt");
    // The callback fills in the state that the window starts from, so the first folder shown is
    // "src".
    ui::test::WindowFixture fixture([&](ProgramState& s) { s.va_str_Path = FromQ(Dir("src")); });
    auto* files = fixture.Find<ui::FileList>(QStringLiteral("fil_File_01"));
    auto* folder = fixture.Find<ui::FolderList>(QStringLiteral("dir_Dir_01"));
    auto* panel3 = fixture.Find<QLabel>(QStringLiteral("bar_StatusBar_01_Panel(3)"));
    auto* info = fixture.Find<QPlainTextEdit>(QStringLiteral("txt_Info_File"));
    // The widgets are looked up by object name; the test stops here if one is not found, since it
    // uses all four below.
    QVERIFY(files && folder && panel3 && info);
    // Keyboard focus takes effect only in an active window, and the Ctrl+A below depends on it.
    QApplication::setActiveWindow(&fixture.window());
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.window()));
    QCOMPARE(Native(folder->path()), Dir("src"));
    QCOMPARE(panel3->text(), QStringLiteral("Files : 0 / 3"));

    files->setFocus();
    QTest::keyClick(files, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(panel3->text(), QStringLiteral("Files : 3 / 3"));
    QCOMPARE(fixture.state().va_ary_Files, (Files{u"", u"a.txt", u"b.txt", u"c.txt"}));

    const QPoint row = files->visualRect(files->model()->index(0, 0)).center();
    // A plain click reduces the selection to the first row and makes a.txt the item that the
    // pop-up describes.
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, row);
    QTest::mousePress(files->viewport(), Qt::RightButton, {}, row);
    QVERIFY(info->isVisible());
    const QPoint at = files->viewport()->mapTo(info->parentWidget(), row);
    QCOMPARE(info->geometry().bottom() + 1, at.y());
    // Centred on the pointer but never left of 0, so the check holds whatever the width of the
    // pop-up.
    QCOMPARE(info->x(), std::max(0, at.x() - info->width() / 2));
    QVERIFY(info->toPlainText().startsWith(QStringLiteral(" ") + Dir("src/a.txt") + u' '));
    QTest::mouseRelease(files->viewport(), Qt::RightButton, {}, row);
    QVERIFY(!info->isVisible());

    // The dropped file lies in another folder, so one drop has to change the folder, the state,
    // the selection and the count.
    test::DropPaths(files, {Dir("other/d.txt")});
    QCOMPARE(Native(folder->path()), Dir("other"));
    QCOMPARE(fixture.state().va_str_Path, FromQ(Dir("other")));
    QCOMPARE(files->selectedNames(), QStringList{QStringLiteral("d.txt")});
    QCOMPARE(panel3->text(), QStringLiteral("Files : 1 / 1"));
  }

  // Reading the folder again keeps the rows' order when the folder holds what it held, and
  // otherwise shows what it holds now: after every change the list is the one a fresh read
  // shows, its selection empty, told as a reload.
  void readingAgainShowsWhatTheFolderHoldsNow() {
    const int many = static_cast<int>(ui::FileList::kReadInStepsAbove) + 10;
    // Makes a change for the table below. The names are captured by value, because the returned
    // function runs after this call has ended.
    const auto rename = [](const QString& from, const QString& to) {
      return [from, to](const QString& folder) { QVERIFY(QDir(folder).rename(from, to)); };
    };
    struct Case {
      const char* name;
      int files;  ///< f1.txt, f2.txt, ... and x.dat
      QString pattern;
      std::function<void(const QString&)> change;
    };
    const std::vector<Case> cases = {
        {"unchanged", 12, QStringLiteral("*.*"), [](const QString&) {}},
        {"a file added", 12, QStringLiteral("*.*"), [](const QString& d) { test::MakeFile(d, QStringLiteral("f5a.txt")); }},
        {"a file removed", 12, QStringLiteral("*.*"), [](const QString& d) { QVERIFY(QFile::remove(d + QStringLiteral("/f7.txt"))); }},
        {"a file renamed", 12, QStringLiteral("*.*"), rename(QStringLiteral("f3.txt"), QStringLiteral("g3.txt"))},
        {"a file replaced by a folder", 12, QStringLiteral("*.*"),
         [](const QString& d) {
           // The name stays and only its kind changes, so comparing names alone would miss that
           // the row has to go.
           QVERIFY(QFile::remove(d + QStringLiteral("/f2.txt")));
           QVERIFY(QDir(d).mkdir(QStringLiteral("f2.txt")));
         }},
        // The only name, so listed where the one it replaces was.
        {"the only name left out replaced by one shown", 0, QStringLiteral("*.txt"),
         [](const QString& d) {
           // The folder holds one entry before and after, but the list goes from no rows to one:
           // x.dat does not fit the pattern and z.txt does.
           QVERIFY(QFile::remove(d + QStringLiteral("/x.dat")));
           test::MakeFile(d, QStringLiteral("z.txt"));
         }},
        {"a name left out renamed to another", 12, QStringLiteral("*.txt"), rename(QStringLiteral("x.dat"), QStringLiteral("y.dat"))},
        {"a large folder unchanged", many, QStringLiteral("*.*"), [](const QString&) {}},
        {"a large folder with a file renamed", many, QStringLiteral("*.*"), rename(QStringLiteral("f9.txt"), QStringLiteral("h9.txt"))},
    };
    // Shared by the lists of each case, so it is declared outside the loop and outlives them.
    const platform::SystemBrowsing browsing;
    int index = 0;
    for (const Case& c : cases) {
      const QString folder = Dir(QStringLiteral("case%1").arg(index++));
      QDir().mkpath(folder);
      // With c.files at 0 the loop adds nothing and x.dat is the only file.
      QStringList names{QStringLiteral("x.dat")};
      for (int i = 1; i <= c.files; ++i) names << QStringLiteral("f%1.txt").arg(i);
      test::MakeEmptyFiles(folder, names);
      ui::FileList list(browsing);
      list.SetYield([] {});
      list.setPattern(c.pattern);
      list.setFolder(folder);
      // Something must be selected before the refresh, or the empty selection checked afterwards
      // would prove nothing.
      list.SelectAllItems();
      const quint64 generation = list.generation();
      // Attached after the first read, so it counts only the signals of the refresh.
      QSignalSpy reloaded(&list, &ui::FileList::reloaded);
      c.change(folder);
      list.Refresh();

      // The reference: a new list with the same pattern on the changed folder, with no earlier
      // contents to reuse.
      ui::FileList fresh(browsing);
      fresh.setPattern(c.pattern);
      fresh.setFolder(folder);
      QStringList shown;
      QStringList expected;
      for (int row = 0; row < list.count(); ++row) shown << list.name(row);
      for (int row = 0; row < fresh.count(); ++row) expected << fresh.name(row);
      QVERIFY2(shown == expected, qPrintable(QStringLiteral("%1: %2 rows, a fresh read %3")
                                                 .arg(QLatin1String(c.name))
                                                 .arg(shown.size())
                                                 .arg(expected.size())));
      QVERIFY2(list.SelectedRuns().empty(), c.name);
      // Exactly one reload and one step of the generation are required, also where the folder has
      // not changed.
      QVERIFY2(reloaded.size() == 1 && list.generation() == generation + 1, c.name);
    }
  }

  void refreshAfterCopyShowsNewFiles() {
    test::MakeFile(Dir(), QStringLiteral("a.txt"));
    Open(Dir());
    // Made behind the list's back, as a copy would do it, so the row appears only after a refresh.
    test::MakeFile(Dir(), QStringLiteral("b.txt"));
    w_->browser->RefreshFileList();
    // Asked for after the refresh, so that the panel counts the rows just read.
    w_->browser->ShowFileCount();
    QCOMPARE(Panel3(), QStringLiteral("Files : 0 / 2"));
  }

};

int main(int argc, char** argv) {
  // Comes before QApplication, which takes the options it knows out of argc and argv.
  test::RunWithoutDacOverride(argc, argv);
  QApplication app(argc, argv);
  ui::test::InitWindowTests();
  SourceBrowserTest t;
  return QTest::qExec(&t, argc, argv);
}

#include "source_browser_test.moc"
