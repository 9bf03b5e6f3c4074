/*
 * Drives the window through its option menus: first that each switch's menu item, state member and
 * settings key agree, then what the options do to the file list and to a run. The rows of
 * kOptionSwitches are compared with expectations written out here, so table and tests must be
 * changed together. Tests build their own window, some from settings text, and those that read the
 * settings file back close the window first.
 */
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest>

#include "core/option_table.h"
#include "desktop/qt_text.h"
#include "ui/browser_fixture.h"
#include "ui/file_list.h"
#include "ui/tree_fixture.h"
#include "ui/window_fixture.h"

using namespace sorvel;
using namespace sorvel::ui;
using namespace sorvel::ui::test;
using Files = std::vector<std::u16string>;

// A path below the list's folder in the system's form, as the program keeps it.
static std::u16string Native(const char16_t* rel) {
  // The slashes become the platform's separator: 2003/a.jpg stays as it is on POSIX and turns into
  // 2003\a.jpg on Windows.
  return platform::FromQ(QDir::toNativeSeparators(QString::fromUtf16(rel)));
}

class OptionMenuTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { InitWindowTests(); }

  // The menu stands before Help, its items off; a file closed with them off gets no option key.
  void menuBeforeHelpAllOff() {
    WindowFixture f;
    QStringList titles;
    for (QAction* a : f.window().menuBar()->actions()) titles << a->text();
    // Right before Help, so after the design's menus and after "ツール" where that menu is.
    const qsizetype options = titles.indexOf(QStringLiteral("オプション(&O)"));
    QCOMPARE(titles.mid(0, 2), (QStringList{QStringLiteral("File"), QStringLiteral("FontSize")}));
    // mid(options) runs to the end of the bar, so this also shows that nothing stands after Help.
    // If the menu were missing, options would be -1 and mid would give the whole list, which fails
    // here too.
    QCOMPARE(titles.mid(options), (QStringList{QStringLiteral("オプション(&O)"), QStringLiteral("Help")}));
    // indexOf gives -1 where there is no such menu, and -1 is below options, so the check holds
    // with or without it.
    QVERIFY(titles.indexOf(QStringLiteral("ツール(&T)")) < options);
    const std::pair<const char*, const char*> items[] = {
        {"mnu_Option_SubFolders", "サブフォルダを含める(&F)"},
        {"mnu_Option_Verify", "コピー後に照合(&V)"},
        {"mnu_Option_SkipSame", "同じ内容ならコピーしない(&K)"},
        {"mnu_Option_FileProgress", "コピー中のファイルの進み具合を表示(&G)"},
        {"mnu_Option_Notify", "終了を通知する(&N)"}};
    for (const auto& [name, text] : items) {
      auto* item = f.window().findChild<QAction*>(QLatin1String(name));
      // The name is the message, so a failure inside the loop tells which item is missing.
      QVERIFY2(item != nullptr, name);
      QCOMPARE(item->text(), QString::fromUtf8(text));
      QVERIFY(item->isCheckable());
      QVERIFY(!item->isChecked());
    }
    f.window().close();
    QVERIFY(QFile::exists(f.settings_path()));
    // nullopt means that the key is absent, which is not the same as a stored 0: an option left
    // alone at its default is not written.
    QCOMPARE(f.Settings().Find(u"Option", u"SubFolders"), std::nullopt);
    QCOMPARE(f.Settings().Find(u"Option", u"Verify"), std::nullopt);
    QCOMPARE(f.Settings().Find(u"Option", u"SkipSame"), std::nullopt);
    QCOMPARE(f.Settings().Find(u"Option", u"FileProgress"), std::nullopt);
    QCOMPARE(f.Settings().Find(u"Option", u"Notify"), std::nullopt);
  }

  // Every row of the option table has its item, where and as the window has always shown it.
  void everySwitchHasItsItem_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("on_at_start");
    // The captions are Japanese and go through fromUtf8; the other strings are plain ASCII.
    const auto row = [](const char* name, const char* menu, const char* caption, const char* key, bool on) {
      QTest::newRow(name) << QString::fromLatin1(menu) << QString::fromUtf8(caption) << QString::fromLatin1(key)
                          << on;
    };
    row("mnu_Option_SubFolders", "mnu_Option", "サブフォルダを含める(&F)", "SubFolders", false);
    row("mnu_Option_Verify", "mnu_Option", "コピー後に照合(&V)", "Verify", false);
    row("mnu_Option_SkipSame", "mnu_Option", "同じ内容ならコピーしない(&K)", "SkipSame", false);
    row("mnu_Option_FileProgress", "mnu_Option", "コピー中のファイルの進み具合を表示(&G)", "FileProgress", false);
    row("mnu_Option_Notify", "mnu_Option", "終了を通知する(&N)", "Notify", false);
    row("mnu_Tool_Summary", "mnu_Tool", "実行の結果をステータスバーに表示(&S)", "RunSummary", false);
    row("mnu_Tool_Log", "mnu_Tool", "実行を記録する (元に戻す用)(&L)", "RunLog", true);
  }
  void everySwitchHasItsItem() {
    QFETCH(QString, menu);
    QFETCH(QString, caption);
    QFETCH(QString, key);
    QFETCH(bool, on_at_start);
    // The tag of the data row is the item's object name and serves as data here, so a row cannot
    // be renamed freely.
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    const OptionSwitch* row = nullptr;
    for (const OptionSwitch& r : kOptionSwitches) {
      if (name == QLatin1String(r.object_name)) row = &r;
    }
    QVERIFY(row != nullptr);
    QCOMPARE(platform::ToQ(row->key), key);
    // A switch added to the table fails here until it gets a data row above; without the count it
    // would go untested.
    QCOMPARE(kOptionSwitchCount, std::size_t{7});

    WindowFixture f;
    auto* item = f.Find<QAction>(name);
    QVERIFY(item != nullptr);
    QCOMPARE(item->text(), caption);
    QVERIFY(item->isCheckable());
    QCOMPARE(item->isChecked(), on_at_start);
    // member.in reaches the switch's own flag in the window's state, so one test body serves all
    // the rows.
    QCOMPARE(row->member.in(f.state()), on_at_start);
    auto* owner = f.Find<QMenu>(menu);
    QVERIFY(owner != nullptr);
    QVERIFY(owner->actions().contains(item));
    // The check mark and the state go together, both ways, and the file keeps what was chosen.
    item->trigger();
    QCOMPARE(row->member.in(f.state()), !on_at_start);
    f.window().close();
    // One trigger reverses the start value: RunLog starts on and is stored as 0, the other six
    // start off and are stored as 1.
    QCOMPARE(f.Setting(u"Option", row->key), on_at_start ? QStringLiteral("0") : QStringLiteral("1"));
  }

  // Each menu lists its switches in the table's order, after the menu's own commands.
  void switchesInTableOrder() {
    WindowFixture f;
    for (const auto& [menu, which] :
         {std::pair{"mnu_Tool", SwitchMenu::kTool}, std::pair{"mnu_Option", SwitchMenu::kOption}}) {
      QStringList expected;
      for (const OptionSwitch& row : kOptionSwitches) {
        if (row.menu == which) expected << QLatin1String(row.object_name);
      }
      const QList<QAction*> actions = f.Find<QMenu>(QLatin1String(menu))->actions();
      QStringList tail;
      // Takes as many actions from the end as the menu has rows in the table. For mnu_Tool that is
      // five actions less two switches, so the tail starts at index 3.
      for (qsizetype i = actions.size() - expected.size(); i < actions.size(); ++i) {
        tail << actions[i]->objectName();
      }
      QCOMPARE(tail, expected);
    }
    // The tool menu is also written out whole, since the tail above would not show a lost command
    // or separator before the switches.
    QStringList tool;
    for (QAction* a : f.Find<QMenu>(QStringLiteral("mnu_Tool"))->actions()) {
      tool << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    }
    QCOMPARE(tool, (QStringList{QStringLiteral("mnu_Tool_Preview"), QStringLiteral("mnu_Tool_Undo"), QStringLiteral("-"),
                                QStringLiteral("mnu_Tool_Summary"), QStringLiteral("mnu_Tool_Log")}));
  }

  // Starts with two options stored as 1 and one absent, flips one of each kind and reads all three
  // back: SubFolders goes from 1 to 0, SkipSame from absent to 1, and the untouched Verify stays
  // 1.
  void optionsComeBackFromTheSettingsFile() {
    WindowFixture f(QStringLiteral("[Option]\nSubFolders=1\nVerify=1\n"));
    auto* sub = f.Find<QAction>(QStringLiteral("mnu_Option_SubFolders"));
    auto* verify = f.Find<QAction>(QStringLiteral("mnu_Option_Verify"));
    auto* skip = f.Find<QAction>(QStringLiteral("mnu_Option_SkipSame"));
    QVERIFY(sub->isChecked() && verify->isChecked() && !skip->isChecked());
    // No item has been triggered yet, so the list must have been given the option while the
    // settings were loaded.
    QVERIFY(f.Find<FileList>(QStringLiteral("fil_File_01"))->includeSubFolders());
    sub->trigger();
    skip->trigger();
    QVERIFY(!f.state().options.sub_folders && f.state().options.skip_same);
    f.window().close();
    QCOMPARE(f.Setting(u"Option", u"SubFolders"), QStringLiteral("0"));
    QCOMPARE(f.Setting(u"Option", u"Verify"), QStringLiteral("1"));
    QCOMPARE(f.Setting(u"Option", u"SkipSame"), QStringLiteral("1"));
  }

  // The option on, Ctrl+A over the tree, Start: the tree lands in one folder, each file named
  // after its own folder; a second Start with skip-same on makes no new name.
  void treeIntoOneFolder() {
    TreeFixture tree;
    WindowFixture f(tree.Ini());
    tree.Narrow(f);
    auto* files = f.Find<FileList>(QStringLiteral("fil_File_01"));
    auto* panel3 = f.Find<QLabel>(QStringLiteral("bar_StatusBar_01_Panel(3)"));
    auto* panel2 = f.Find<QLabel>(QStringLiteral("bar_StatusBar_01_Panel(2)"));
    // Without subfolders the list holds just the a.jpg that lies directly in the source folder;
    // the two below it come in with the option.
    QCOMPARE(files->count(), 1);
    f.Find<QAction>(QStringLiteral("mnu_Option_SubFolders"))->trigger();
    QCOMPARE(files->count(), 3);
    QCOMPARE(panel3->text(), QStringLiteral("Files : 0 / 3"));

    files->setFocus();
    QTest::keyClick(files, Qt::Key_A, Qt::ControlModifier);
    // The state's list begins with an empty entry, so the selected files start at index 1.
    QCOMPARE(f.state().va_ary_Files, (Files{u"", u"a.jpg", Native(u"2003/a.jpg"), Native(u"2003/summer/a.jpg")}));
    QCOMPARE(panel3->text(), QStringLiteral("Files : 3 / 3"));
    // 17 is the length of 2003/summer/a.jpg, the longest of the three: 4 + 1 + 6 + 1 + 5.
    QCOMPARE(panel2->text(), QStringLiteral("MaxStrings : 17"));

    f.Find<QAction>(QStringLiteral("mnu_Option_Verify"))->trigger();
    f.Find<QPushButton>(QStringLiteral("cmd_Start"))->click();
    // Folder names are joined by a hyphen, and an underscore stands before the file name. A file
    // of the source folder itself has no folder name to give, which leaves _a.jpg.
    const QStringList gathered{QStringLiteral("2003-summer_a.jpg"), QStringLiteral("2003_a.jpg"),
                               QStringLiteral("_a.jpg")};
    QCOMPARE(Entries(tree.dst), gathered);
    QFile copy(tree.dst + QStringLiteral("/2003-summer_a.jpg"));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    // The three sources share one file name, so only the bytes show that this copy came from the
    // folder its new name tells.
    QCOMPARE(copy.readAll(), QByteArray("bytes of 2003/summer/a.jpg"));

    f.Find<QAction>(QStringLiteral("mnu_Option_SkipSame"))->trigger();
    QTest::keyClick(files, Qt::Key_A, Qt::ControlModifier);
    f.Find<QPushButton>(QStringLiteral("cmd_Start"))->click();
    // Without skip-same the second run would find the plain names taken and add numbered copies;
    // the unchanged listing shows that it added none.
    QCOMPARE(Entries(tree.dst), gathered);
  }

  // Dropped files of the folders below are selected by their paths below the list's folder.
  void dropSelectsFilesBelow() {
    TreeFixture tree;
    WindowFixture f(tree.Ini(QStringLiteral("[Option]\nSubFolders=1\n")));
    tree.Narrow(f);
    auto* files = f.Find<FileList>(QStringLiteral("fil_File_01"));
    QCOMPARE(files->count(), 3);
    sorvel::test::DropPaths(files, {tree.src + QStringLiteral("/a.jpg"), tree.src + QStringLiteral("/2003/summer/a.jpg"),
                                    tree.src + QStringLiteral("/.hidden/a.jpg")});
    // Three paths were dropped but two are selected: the file in .hidden is not in the list, so
    // its path selects nothing.
    QCOMPARE(files->selectedNames(), (QStringList{QStringLiteral("a.jpg"), platform::ToQ(Native(u"2003/summer/a.jpg"))}));
    QCOMPARE(f.state().va_ary_Files, (Files{u"", u"a.jpg", Native(u"2003/summer/a.jpg")}));
  }
};

int main(int argc, char** argv) {
  // QTEST_MAIN would make the application itself; with main written out, this call can come before
  // it.
  sorvel::test::RunWithoutDacOverride(argc, argv);
  QApplication app(argc, argv);
  OptionMenuTest t;
  return QTest::qExec(&t, argc, argv);
}

#include "option_menu_test.moc"
