#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QTableWidget>

#include "platform/qt/qt_text.h"
#include "ui/file_list.h"
#include "ui/folder_list.h"
#include "window_fixture.h"

using namespace sorvel;
using namespace sorvel::ui;
using namespace sorvel::ui::test;

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { InitWindowTests(); }

  void startsWithoutSettingsFile() {
    WindowFixture f;
    QCOMPARE(f.window().windowTitle(), QStringLiteral("Sorvel"));
    for (const char* name : {"cmb_DirSep", "cmb_AddHead", "cmb_AddFoot", "cmb_DirTo"}) {
      auto* box = f.Find<QComboBox>(QLatin1String(name));
      QVERIFY2(box != nullptr, name);
      QCOMPARE(box->currentText(), QString());
      QCOMPARE(box->count(), 0);
    }
    auto* pattern = f.Find<QComboBox>(QStringLiteral("cmb_File_01"));
    QCOMPARE(pattern->currentText(), QStringLiteral("*.*"));
    QCOMPARE(pattern->count(), 1);
    QCOMPARE(f.Find<QLineEdit>(QStringLiteral("txt_DirName_Head"))->text(), QStringLiteral("0"));
    QCOMPARE(f.Find<QLineEdit>(QStringLiteral("txt_DirName_Foot"))->text(), QStringLiteral("0"));
    QCOMPARE(f.Find<QLineEdit>(QStringLiteral("txt_FileNameLength"))->text(), QStringLiteral("200"));
    QVERIFY(f.Find<QRadioButton>(QStringLiteral("opt_AddPosition(0)"))->isChecked());
    QVERIFY(f.Find<QPushButton>(QStringLiteral("cmd_Start"))->isVisible());
    QVERIFY(!f.Find<QPushButton>(QStringLiteral("cmd_Stop"))->isVisible());
    auto* grid = f.Find<QTableWidget>(QStringLiteral("grd_MSFlex_FileChg"));
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(grid->horizontalHeaderItem(1)->text(), QStringLiteral("元"));
    QCOMPARE(grid->horizontalHeaderItem(2)->text(), QStringLiteral("後"));
    QVERIFY(grid->isColumnHidden(0));
    QCOMPARE(grid->currentRow(), -1);
    // The source path is what the folder list shows, and the string is built from it.
    const auto* folder = f.Find<FolderList>(QStringLiteral("dir_Dir_01"));
    QCOMPARE(platform::ToQ(f.state().va_str_Path), folder->path());
    QCOMPARE(f.Find<QPlainTextEdit>(QStringLiteral("txt_OrgDirStr"))->toPlainText(), folder->path());
    QCOMPARE(f.Find<QPlainTextEdit>(QStringLiteral("txt_AddDirStr"))->toPlainText(),
             platform::ToQ(f.state().va_str_AddDirStr));
    SaveScreenshot(&f.window(), QStringLiteral("start.png"));
  }

  void everyControlHasItsNameAndCaption() {
    WindowFixture f;
    const std::pair<const char*, const char*> captions[] = {
        {"lbl_Label_02(0)", "ディレクトリ名 :"}, {"lbl_Label_02(1)", "付加文字列 :"},
        {"lbl_Label_01(11)", "フォルダ間区切り文字 :"}, {"lbl_Label_01(10)", "フォルダ名付加位置 :"},
        {"lbl_Label_01(9)", "フォルダ名最大文字数 :"}, {"lbl_Label_01(8)", "前付加文字 :"},
        {"lbl_Label_01(7)", "後付加文字 :"}, {"lbl_Label_01(6)", "付加位置 :"},
        {"opt_AddPosition(0)", "前"}, {"opt_AddPosition(1)", "後"}, {"cmd_Start", "Start"},
        {"cmd_Stop", "Stop"}, {"cmd_grd_FileChg(0)", "変更"}, {"cmd_grd_FileChg(1)", "追加"},
        {"cmd_grd_FileChg(2)", "削除"}, {"cmd_grd_FileChg(3)", ""}, {"cmd_grd_FileChg(4)", ""},
        {"cmd_CopyDir(0)", "→"}, {"cmd_CopyDir(1)", "↓"}, {"cmd_DirTo_Open", "Open"},
        {"cmd_DirTo_Select", "Select"}};
    for (const auto& [name, caption] : captions) {
      QWidget* w = f.Find<QWidget>(QString::fromUtf8(name));
      QVERIFY2(w != nullptr, name);
      const QString text = qobject_cast<QLabel*>(w)            ? qobject_cast<QLabel*>(w)->text()
                           : qobject_cast<QAbstractButton*>(w) ? qobject_cast<QAbstractButton*>(w)->text()
                                                               : QString();
      QCOMPARE(text, QString::fromUtf8(caption));
    }
    for (const char* name :
         {"pic_fra_Main", "bar_StatusBar_01", "txt_Info_File", "lbl_Info_File", "pic_fra_Command",
          "txt_OrgDirStr", "txt_AddDirStr", "pic_fra_Config", "updn_DirName_Head",
          "updn_DirName_Foot", "updn_FileNameLength", "bar_ProgressBar_01", "pic_fra_FileChg",
          "pic_fra_FileChg_Sub(0)", "pic_fra_FileChg_Sub(1)", "txt_grd_Befor", "txt_grd_After",
          "txt_grd_Number", "pic_fra_DirTo", "pic_fra_Select", "pic_fra_File(0)", "pic_fra_File(1)",
          "drv_Drive_01", "dir_Dir_01", "fil_File_01"}) {
      QVERIFY2(f.Find<QWidget>(QLatin1String(name)) != nullptr, name);
    }
    QVERIFY(!f.Find<QWidget>(QStringLiteral("txt_Info_File"))->isVisible());
    QVERIFY(!f.Find<QWidget>(QStringLiteral("lbl_Info_File"))->isVisible());
    QVERIFY(!f.Find<QWidget>(QStringLiteral("txt_grd_Number"))->isVisible());
    QCOMPARE(f.Find<QLineEdit>(QStringLiteral("txt_grd_Befor"))->font().family(),
             QStringLiteral("ＭＳ ゴシック"));
    // The design font names resolve to the installed Japanese fonts.
    QCOMPARE(QFontInfo(f.Find<QLineEdit>(QStringLiteral("txt_grd_Befor"))->font()).family(),
             QStringLiteral("IPAGothic"));
    QCOMPARE(QFontInfo(f.Find<QWidget>(QStringLiteral("grd_MSFlex_FileChg"))->font()).family(),
             QStringLiteral("IPAPGothic"));
    // Menus.
    const std::pair<const char*, const char*> items[] = {
        {"mnu_File_Exit", "Exit"}, {"mnu_Help_Help", "Help"}, {"mnu_Help_Version", "Version"}};
    for (const auto& [name, caption] : items) {
      auto* item = f.window().findChild<QAction*>(QLatin1String(name));
      QVERIFY2(item != nullptr, name);
      QCOMPARE(item->text(), QLatin1String(caption));
    }
    QCOMPARE(f.window().findChild<QAction*>(QStringLiteral("mnu_File_Exit"))->shortcut(),
             QKeySequence(Qt::CTRL | Qt::Key_Q));
    QStringList sizes;
    for (QAction* a : f.window().findChild<QMenu*>(QStringLiteral("mnu_FontSize"))->actions()) {
      sizes << a->objectName() + QLatin1Char('=') + a->text();
    }
    QCOMPARE(sizes.size(), 10);
    QCOMPARE(sizes.first(), QStringLiteral("mnu_FontSize_Size(8)=8"));
    QCOMPARE(sizes.last(), QStringLiteral("mnu_FontSize_Size(24)=24"));
  }

  void loadFillsHistoriesByTheirRules() {
    WindowFixture f([](ProgramState& s) {
      s.va_ary_DirTo(2) = u"/srv/zeta";
      s.va_ary_DirTo(3) = u"/srv/alpha";
      s.va_ary_DirSep(1) = u"-";
      s.va_ary_DirSep(2) = u"_";
      s.va_ary_DirSep(4) = u"-";
      s.va_str_DirSep = u"+";
      s.va_ary_AddHead(1) = u"from_";
      s.va_ary_FilePattern(1) = u"*.jpg";
    });
    auto* dir_to = f.Find<QComboBox>(QStringLiteral("cmb_DirTo"));
    QCOMPARE(dir_to->currentText(), QStringLiteral("/srv/zeta"));
    QCOMPARE(dir_to->count(), 2);
    QCOMPARE(dir_to->itemText(0), QStringLiteral("/srv/alpha"));
    QCOMPARE(dir_to->itemText(1), QStringLiteral("/srv/zeta"));
    auto* sep = f.Find<QComboBox>(QStringLiteral("cmb_DirSep"));
    QCOMPARE(sep->currentText(), QStringLiteral("+"));
    QStringList items;
    for (int i = 0; i < sep->count(); ++i) items << sep->itemText(i);
    QCOMPARE(items, (QStringList{QStringLiteral("-"), QStringLiteral("_"), QStringLiteral("-")}));
    // A head history without a stored head text leaves the box empty.
    QCOMPARE(f.Find<QComboBox>(QStringLiteral("cmb_AddHead"))->currentText(), QString());
    auto* pattern = f.Find<QComboBox>(QStringLiteral("cmb_File_01"));
    QCOMPARE(pattern->currentText(), QStringLiteral("*.*"));
    QCOMPARE(pattern->itemText(1), QStringLiteral("*.jpg"));
    QCOMPARE(f.Find<FileList>(QStringLiteral("fil_File_01"))->pattern(), QStringLiteral("*.*"));
  }

  void storedDestinationWinsOverHistory() {
    WindowFixture f([](ProgramState& s) {
      s.va_ary_DirTo(1) = u"/srv/one";
      s.va_str_DirTo = u"/srv/typed";
    });
    QCOMPARE(f.Find<QComboBox>(QStringLiteral("cmb_DirTo"))->currentText(), QStringLiteral("/srv/typed"));
    QCOMPARE(platform::ToQ(f.state().va_str_DirTo), QStringLiteral("/srv/typed"));
  }

  void startsAtDesignSizeCentred() {
    WindowFixture f;
    MainWindow& w = f.window();
    const Twips& t = w.twips();
    QCOMPARE(w.frameGeometry().width(), t.ToPxX(9600));
    QCOMPARE(w.frameGeometry().height(), t.ToPxY(7200));
    const QRect screen = w.screen()->geometry();
    QCOMPARE(w.frameGeometry().left(),
             screen.left() + t.ToPxX((t.FromPxX(screen.width()) - 9600) / 2));
    QCOMPARE(w.frameGeometry().top(),
             screen.top() + t.ToPxY((t.FromPxY(screen.height()) - 7200) / 2));
  }

  void fontSizeMenu() {
    WindowFixture f;
    const auto checked = [&] {
      QStringList on;
      for (QAction* a : f.window().findChild<QMenu*>(QStringLiteral("mnu_FontSize"))->actions()) {
        if (a->isChecked()) on << a->text();
      }
      return on;
    };
    QCOMPARE(checked(), QStringList{QStringLiteral("9")});
    auto* dir_to = f.Find<QComboBox>(QStringLiteral("cmb_DirTo"));
    auto* files = f.Find<QWidget>(QStringLiteral("fil_File_01"));
    const QRect files_before = files->geometry();
    const int box_height_before = dir_to->height();
    f.window().findChild<QAction*>(QStringLiteral("mnu_FontSize_Size(12)"))->trigger();
    QCOMPARE(checked(), QStringList{QStringLiteral("12")});
    for (const char* name : {"cmd_Start", "cmb_DirSep", "txt_grd_Befor", "grd_MSFlex_FileChg",
                             "lbl_Label_01(11)", "fil_File_01", "bar_StatusBar_01_Panel(2)"}) {
      QCOMPARE(f.Find<QWidget>(QLatin1String(name))->font().pointSize(), 12);
    }
    QCOMPARE(f.Find<QWidget>(QStringLiteral("txt_grd_Befor"))->font().family(),
             QStringLiteral("ＭＳ ゴシック"));
    QCOMPARE(f.window().font().pointSize(), MainWindow::kDesignFontSize);
    // Box heights follow the font at once; what lies below stays until the next resize.
    QVERIFY(dir_to->height() > box_height_before);
    QCOMPARE(files->geometry(), files_before);
  }

  void versionBox() {
    WindowFixture f;
    SeenBox seen;
    AnswerNextBox(QMessageBox::Ok, &seen);
    f.window().findChild<QAction*>(QStringLiteral("mnu_Help_Version"))->trigger();
    QVERIFY(seen.shown);
    QCOMPARE(seen.title, QStringLiteral("Sorvel"));
    QCOMPARE(seen.icon, QMessageBox::NoIcon);
    QCOMPARE(seen.buttons, QStringList{QStringLiteral("OK")});
    const QStringList lines = seen.text.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 6);  // five lines, each ended by CR LF
    QCOMPARE(lines[0], QStringLiteral("ProductName : Sorvel"));
    QCOMPARE(lines[1], QStringLiteral("Version : 2.0.0"));
    QCOMPARE(lines[2], QString());
    QVERIFY(lines[3].startsWith(QStringLiteral("CompanyName : ")));
    QVERIFY(lines[4].startsWith(QStringLiteral("Copyright : ")));
    QCOMPARE(lines[5], QString());
  }

  void helpOpensThePageThroughTheShell() {
    struct RecordingShell : platform::Shell {
      QStringList* opened;
      explicit RecordingShell(QStringList* o) : opened(o) {}
      void Open(const QString& path) override { *opened << path; }
    };
    WindowFixture f;
    QStringList opened;
    f.context().SetShell(std::make_unique<RecordingShell>(&opened));
    f.window().findChild<QAction*>(QStringLiteral("mnu_Help_Help"))->trigger();
    QCOMPARE(opened, QStringList{f.folder() + QStringLiteral("/Sorvel.html")});

    // Without a help path: the message, and nothing opened.
    f.state().help_file_path.clear();
    SeenBox seen;
    AnswerNextBox(QMessageBox::Ok, &seen);
    f.window().findChild<QAction*>(QStringLiteral("mnu_Help_Help"))->trigger();
    QVERIFY(seen.shown);
    QCOMPARE(seen.text, QStringLiteral("ﾍﾙﾌﾟの目次を表示できません。 このﾌﾟﾛｼﾞｪｸﾄに関連付けられたﾍﾙﾌﾟが存在しません。"));
    QCOMPARE(seen.title, QStringLiteral("Sorvel"));
    QCOMPARE(seen.icon, QMessageBox::Information);
    QCOMPARE(opened.size(), 1);
  }

  void helpPageShipsBesideTheExecutable() {
    QFile page(QCoreApplication::applicationDirPath() + QStringLiteral("/Sorvel.html"));
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    for (const char* name : {"cmb_DirSep", "txt_DirName_Head", "txt_FileNameLength", "cmb_AddHead",
                             "cmb_AddFoot", "opt_AddPosition", "grd_MSFlex_FileChg", "cmb_DirTo",
                             "cmd_Start", "cmd_Stop", "fil_File_01", "FontSize"}) {
      QVERIFY2(html.contains(QLatin1String(name)), name);
    }
  }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
