/*
 * Tests the whole main window as a user meets it: its controls, captions and menus, what it loads
 * from a settings text, what it writes on closing, and how it reacts to resizing and font changes.
 * Each test builds its own `WindowFixture`, optionally from a settings text, finds controls by
 * object name, acts on them and compares the widgets with the program's state or the saved file.
 * Modal boxes block the code that opens them, so `AnswerNextBox` is set up before the triggering
 * action. Expected places are converted from twips with the window's own `Twips`, which keeps them
 * free of the screen's resolution.
 */
#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QTableWidget>

#include "desktop/qt_text.h"
#include "ui/caption_label.h"
#include "ui/design_geometry.h"
#include "ui/file_list.h"
#include "ui/folder_list.h"
#include "ui/layout.h"
#include "window_fixture.h"

using namespace sorvel;
using namespace sorvel::ui;
using namespace sorvel::ui::test;

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this once, before the first test; the windows are made later, one fixture for
  // each test or data row.
  void initTestCase() { InitWindowTests(); }

  // F10, and a press and release of Alt, reach the menu bar; the arrows move along it. Only the
  // menus beyond the design's carry access keys.
  void theMenuBarFromTheKeyboard() {
    WindowFixture f;
    // Menu keys and focus changes depend on an active window, so it is activated before any key is
    // sent.
    f.window().activateWindow();
    QMenuBar* bar = f.window().menuBar();
    auto* files = f.Find<QWidget>(QStringLiteral("fil_File_01"));
    // The keys start from the file list, an ordinary control, to show that they reach the menu bar
    // from inside the window.
    files->setFocus();
    for (const char* how : {"Alt", "F10"}) {
      // Each round must begin with no title active; one left over from the Alt round would let the
      // F10 round pass without doing anything.
      QVERIFY2(bar->activeAction() == nullptr, how);
      if (QByteArray(how) == "F10") {
        QTest::keyClick(files, Qt::Key_F10);
      } else {
        // Alt alone is two events: the bar is entered when Alt is released with no other key in
        // between. The release carries no modifier, as the key is then up.
        QTest::keyPress(files, Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(files, Qt::Key_Alt, Qt::NoModifier);
      }
      QVERIFY2(bar->activeAction() != nullptr, how);
      QCOMPARE(bar->activeAction()->text(), QStringLiteral("File"));
      // The arrow goes to the bar and moves the active title by one place, from File to FontSize.
      QTest::keyClick(bar, Qt::Key_Right);
      QCOMPARE(bar->activeAction()->text(), QStringLiteral("FontSize"));
      QTest::keyClick(bar, Qt::Key_Escape);
      // Polls instead of checking once, so the bar may drop its active title a few events after
      // Escape.
      QTRY_VERIFY2(bar->activeAction() == nullptr, how);
      files->setFocus();
    }
    QStringList titles;
    for (QAction* menu : bar->actions()) titles << menu->text();
    // The raw texts keep the "&", which shows that File, FontSize and Help have no access key
    // while the two other menus do.
    QCOMPARE(titles, (QStringList{QStringLiteral("File"), QStringLiteral("FontSize"), QStringLiteral("ツール(&T)"),
                                  QStringLiteral("オプション(&O)"), QStringLiteral("Help")}));
    for (const char* menu : {"mnu_Tool", "mnu_Option"}) {
      for (QAction* item : f.Find<QMenu>(QLatin1String(menu))->actions()) {
        // A separator has no text and so cannot carry a key; every real item of these two menus
        // must.
        if (!item->isSeparator()) QVERIFY2(item->text().contains(u'&'), qPrintable(item->text()));
      }
    }
  }

  // Every control of the design table stands in its container; one that no rule moves keeps its
  // design place, and the rest are where the layout put them.
  void controlsAtTheirDesignPlaces() {
    WindowFixture f;
    const Twips& t = f.window().twips();
    QStringList names;
    // A `string_view` need not end in a zero character, so its length is passed along with its
    // data.
    const auto text = [](std::string_view name) {
      return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    };
    for (const DesignPlace& place : kDesignGeometry) {
      const QString name = text(place.control);
      // A name listed twice would find the same widget both times and leave the other entry's
      // control unchecked.
      QVERIFY2(!names.contains(name), qPrintable(name));
      names << name;
      auto* control = f.Find<QWidget>(name);
      QVERIFY2(control != nullptr, qPrintable(name));
      const QWidget* container = control->parentWidget();
      QVERIFY2(container != nullptr, qPrintable(name));
      // The table calls the form `frm_Main`, while in Qt its children hang on either the window or
      // its central widget; both are mapped to that one name. Any other container goes by its
      // object name.
      const QString container_name =
          container == f.window().centralWidget() || container == &f.window() ? QStringLiteral("frm_Main")
                                                                             : container->objectName();
      QCOMPARE(container_name, text(place.container));
      // A rule other than 0 means that the layout may move the control, so only its container is
      // checked, not its design rectangle.
      if (place.resize_rule != 0) continue;
      const auto* frame = qobject_cast<const QFrame*>(container);
      // Design positions count from inside a frame's border, Qt's child positions from the
      // widget's outer edge, so the frame width is added. A container that is no QFrame adds 0.
      const int border = frame != nullptr ? frame->frameWidth() : 0;
      const QRect design(border + t.ToPxX(place.rect.left), border + t.ToPxY(place.rect.top),
                         t.ToPxX(place.rect.width), t.ToPxY(place.rect.height));
      QCOMPARE(control->geometry(), design);
    }
  }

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
    // The pattern box differs from the four history boxes above: without any stored history it
    // still holds its one fixed entry, "*.*".
    QCOMPARE(pattern->count(), 1);
    QCOMPARE(f.Find<QLineEdit>(QStringLiteral("txt_DirName_Head"))->text(), QStringLiteral("0"));
    QCOMPARE(f.Find<QLineEdit>(QStringLiteral("txt_DirName_Foot"))->text(), QStringLiteral("0"));
    QCOMPARE(f.Find<QLineEdit>(QStringLiteral("txt_FileNameLength"))->text(), QStringLiteral("200"));
    QVERIFY(f.Find<QRadioButton>(QStringLiteral("opt_AddPosition(0)"))->isChecked());
    QVERIFY(f.Find<QPushButton>(QStringLiteral("cmd_Start"))->isVisible());
    QVERIFY(!f.Find<QPushButton>(QStringLiteral("cmd_Stop"))->isVisible());
    auto* grid = f.Find<QTableWidget>(QStringLiteral("grd_MSFlex_FileChg"));
    // The grid shows two rows even without a stored pair, and no row is current (-1 below).
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(grid->horizontalHeaderItem(1)->text(), QStringLiteral("元"));
    QCOMPARE(grid->horizontalHeaderItem(2)->text(), QStringLiteral("後"));
    QVERIFY(grid->isColumnHidden(0));
    QCOMPARE(grid->currentRow(), -1);
    // The source path is what the folder list shows, in the system's form, and the string is
    // built from it.
    const QString shown = QDir::toNativeSeparators(f.Find<FolderList>(QStringLiteral("dir_Dir_01"))->path());
    // The state and the source box must hold the same text, in the system's separators, not in the
    // "/" form that Qt uses inside.
    QCOMPARE(platform::ToQ(f.state().va_str_Path), shown);
    QCOMPARE(f.Find<QPlainTextEdit>(QStringLiteral("txt_OrgDirStr"))->toPlainText(), shown);
    QCOMPARE(f.Find<QPlainTextEdit>(QStringLiteral("txt_AddDirStr"))->toPlainText(),
             platform::ToQ(f.state().va_str_AddDirStr));
    QCOMPARE(platform::ToQ(f.state().va_str_DirTo),
             f.Find<QComboBox>(QStringLiteral("cmb_DirTo"))->currentText());
    // Reading never creates the settings file.
    QVERIFY(!QFile::exists(f.settings_path()));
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
    // Names and captions are UTF-8 literals, so they are read with `fromUtf8`; `fromLatin1` would
    // break the Japanese captions.
    for (const auto& [name, caption] : captions) {
      QWidget* w = f.Find<QWidget>(QString::fromUtf8(name));
      QVERIFY2(w != nullptr, name);
      // QLabel and QAbstractButton share no base class with a `text()`, so each is tried in turn;
      // a widget of another kind gives an empty text. The buttons (3) and (4) of the grid row are
      // expected to have an empty caption.
      const QString text = qobject_cast<QLabel*>(w)            ? qobject_cast<QLabel*>(w)->text()
                           : qobject_cast<QAbstractButton*>(w) ? qobject_cast<QAbstractButton*>(w)->text()
                                                               : QString();
      QCOMPARE(text, QString::fromUtf8(caption));
    }
    // These have no caption to compare, so only their presence under the given name is checked.
    for (const char* name :
         {"pic_fra_Main", "bar_StatusBar_01", "txt_Info_File", "lbl_Info_File", "pic_fra_Command",
          "txt_OrgDirStr", "txt_AddDirStr", "pic_fra_Config", "updn_DirName_Head",
          "updn_DirName_Foot", "updn_FileNameLength", "bar_ProgressBar_01", "pic_fra_FileChg",
          "pic_fra_FileChg_Sub(0)", "pic_fra_FileChg_Sub(1)", "txt_grd_Befor", "txt_grd_After",
          "txt_grd_Number", "pic_fra_DirTo", "pic_fra_Select", "pic_fra_File(0)", "pic_fra_File(1)",
          "drv_Drive_01", "dir_Dir_01", "fil_File_01"}) {
      QVERIFY2(f.Find<QWidget>(QLatin1String(name)) != nullptr, name);
    }
    // These three exist but stay hidden, so code that finds them by name works while the user does
    // not see them.
    QVERIFY(!f.Find<QWidget>(QStringLiteral("txt_Info_File"))->isVisible());
    QVERIFY(!f.Find<QWidget>(QStringLiteral("lbl_Info_File"))->isVisible());
    QVERIFY(!f.Find<QWidget>(QStringLiteral("txt_grd_Number"))->isVisible());
    // `QFont::family()` returns the name that was asked for, `QFontInfo` the font really used.
    // Checking both shows that the design name is kept while the substitution supplies the glyphs,
    // which needs the IPA fonts on the machine that runs the test.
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
      // Menu entries are QActions, not widgets, so they are looked up as children of the window.
      auto* item = f.window().findChild<QAction*>(QLatin1String(name));
      QVERIFY2(item != nullptr, name);
      QCOMPARE(item->text(), QLatin1String(caption));
    }
    QCOMPARE(f.window().findChild<QAction*>(QStringLiteral("mnu_File_Exit"))->shortcut(),
             QKeySequence(Qt::CTRL | Qt::Key_Q));
    QStringList sizes;
    for (QAction* a : f.window().findChild<QMenu*>(QStringLiteral("mnu_FontSize"))->actions()) {
      // Joins name and text, so one comparison ties the number in the object name to the size
      // shown; other tests choose a size by that name.
      sizes << a->objectName() + QLatin1Char('=') + a->text();
    }
    QCOMPARE(sizes.size(), 10);
    QCOMPARE(sizes.first(), QStringLiteral("mnu_FontSize_Size(8)=8"));
    QCOMPARE(sizes.last(), QStringLiteral("mnu_FontSize_Size(24)=24"));
  }

  void loadFillsHistoriesByTheirRules() {
    // The stored histories have gaps and a repeat: there is no DirectlySeparater3, entry 4 equals
    // entry 1, and DirTo has neither a current text nor an entry 1.
    WindowFixture f(QStringLiteral("[DirectlySeparater]\n"
                                   "DirectlySeparater=+\n"
                                   "DirectlySeparater1=-\n"
                                   "DirectlySeparater2=_\n"
                                   "DirectlySeparater4=-\n"
                                   "[AddHead]\n"
                                   "AddHead1=from_\n"
                                   "[FilePattern]\n"
                                   "FilePattern1=*.jpg\n"
                                   "[DirTo]\n"
                                   "DirTo2=/srv/zeta\n"
                                   "DirTo3=/srv/alpha\n"));
    auto* dir_to = f.Find<QComboBox>(QStringLiteral("cmb_DirTo"));
    // With no current destination stored, the first filled slot is taken: DirTo2, "/srv/zeta". The
    // choice goes by slot, not by the drop-down, where "/srv/alpha" comes first.
    QCOMPARE(dir_to->currentText(), QStringLiteral("/srv/zeta"));
    QCOMPARE(platform::ToQ(f.state().va_str_DirTo), QStringLiteral("/srv/zeta"));
    QCOMPARE(dir_to->count(), 2);
    QCOMPARE(dir_to->itemText(0), QStringLiteral("/srv/alpha"));
    QCOMPARE(dir_to->itemText(1), QStringLiteral("/srv/zeta"));
    auto* sep = f.Find<QComboBox>(QStringLiteral("cmb_DirSep"));
    QCOMPARE(sep->currentText(), QStringLiteral("+"));
    QStringList items;
    for (int i = 0; i < sep->count(); ++i) items << sep->itemText(i);
    // Separators keep their slot order and their repeats, and the gap at 3 closes up: slots 1, 2
    // and 4 become "-", "_", "-". The destination list above is in text order instead.
    QCOMPARE(items, (QStringList{QStringLiteral("-"), QStringLiteral("_"), QStringLiteral("-")}));
    QCOMPARE(platform::ToQ(f.state().va_str_DirSep), QStringLiteral("+"));
    // A head history without a stored head text leaves the box empty.
    QCOMPARE(f.Find<QComboBox>(QStringLiteral("cmb_AddHead"))->currentText(), QString());
    auto* pattern = f.Find<QComboBox>(QStringLiteral("cmb_File_01"));
    QCOMPARE(pattern->currentText(), QStringLiteral("*.*"));
    // Stored patterns follow the fixed "*.*" at index 0. The history does not change the filter:
    // the file list still starts with "*.*".
    QCOMPARE(pattern->itemText(1), QStringLiteral("*.jpg"));
    QCOMPARE(f.Find<FileList>(QStringLiteral("fil_File_01"))->pattern(), QStringLiteral("*.*"));
  }

  void storedDestinationWinsOverHistory() {
    // All three values could fill the box only if slot 1 were preferred; here DirTo itself is
    // stored, so "/srv/typed" is taken and "/srv/one" remains history.
    WindowFixture f(QStringLiteral("[DirTo]\nDirTo=/srv/typed\nDirTo1=/srv/one\n"));
    QCOMPARE(f.Find<QComboBox>(QStringLiteral("cmb_DirTo"))->currentText(), QStringLiteral("/srv/typed"));
    QCOMPARE(platform::ToQ(f.state().va_str_DirTo), QStringLiteral("/srv/typed"));
  }

  void everyWayOfClosingWritesTheSettingsOnce_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("close box") << "close";
    QTest::newRow("File Exit") << "exit";
    QTest::newRow("Ctrl+Q") << "ctrl-q";
    QTest::newRow("session ends") << "quit";
  }
  void everyWayOfClosingWritesTheSettingsOnce() {
    QFETCH(QString, way);
    // The file starts with a lone entry in slot 5, an empty entry in slot 7 and a section the
    // program does not use, to see what a save does with each.
    WindowFixture f(QStringLiteral("[DirTo]\nDirTo5=/srv/five\nDirTo7=\n[Other]\nKept=yes\n"));
    MainWindow& w = f.window();
    w.activateWindow();
    // Focus changes and the Ctrl+Q shortcut work only in an active window, so the test waits for
    // it.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The session enters a separator into its history and sets a destination.
    TypeText(f.Find<QComboBox>(QStringLiteral("cmb_DirSep")), QStringLiteral("-"));
    // Moving the focus away makes the separator box lose it, which enters "-" into the history;
    // the check of DirectlySeparater1 below depends on this.
    f.Find<QLineEdit>(QStringLiteral("txt_DirName_Head"))->setFocus();
    f.Find<QComboBox>(QStringLiteral("cmb_DirTo"))->setEditText(QStringLiteral("/srv/typed"));
    // The state has already changed, but the key must still be absent from the file: editing alone
    // writes nothing.
    QCOMPARE(f.Setting(u"DirTo", u"DirTo"), WindowFixture::Missing());

    if (way == QLatin1String("close")) {
      QVERIFY(w.close());
    } else if (way == QLatin1String("exit")) {
      w.findChild<QAction*>(QStringLiteral("mnu_File_Exit"))->trigger();
    } else if (way == QLatin1String("ctrl-q")) {
      QTest::keyClick(&w, Qt::Key_Q, Qt::ControlModifier);
    } else {
      // Raises the signal by name, so its handlers run without ending the application, which the
      // rest of the test program needs. With the direct connection they have finished when the
      // call returns.
      QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection);
    }
    // The signal alone does not ask the window to close, so visibility is checked only for the
    // other three ways.
    if (way != QLatin1String("quit")) QVERIFY(!w.isVisible());
    // The file holds the state the handlers kept, and the keys it held beyond the program's.
    QCOMPARE(f.Setting(u"Sorvel", u"Path"), platform::ToQ(f.state().va_str_Path));
    QCOMPARE(f.Setting(u"DirectlySeparater", u"DirectlySeparater"), QStringLiteral("-"));
    QCOMPARE(f.Setting(u"DirectlySeparater", u"DirectlySeparater1"), QStringLiteral("-"));
    QCOMPARE(f.Setting(u"AddHead", u"AddHead"), QString());
    QCOMPARE(f.Setting(u"DirTo", u"DirTo"), QStringLiteral("/srv/typed"));
    // The entry keeps its number: a lone slot 5 is not moved to slot 1. The empty slot 7, checked
    // next, is gone after the save.
    QCOMPARE(f.Setting(u"DirTo", u"DirTo5"), QStringLiteral("/srv/five"));
    QCOMPARE(f.Setting(u"DirTo", u"DirTo7"), WindowFixture::Missing());
    QCOMPARE(f.Setting(u"Other", u"Kept"), QStringLiteral("yes"));
    // Whatever follows, the settings are not written a second time.
    QVERIFY(QFile::remove(f.settings_path()));
    // The settings file was removed just above, so a second write by either call would bring it
    // back and be seen.
    w.close();
    QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection);
    QVERIFY(!QFile::exists(f.settings_path()));
  }

  void longValuesAreWrittenWhole() {
    // 300,000 bytes and more each, beyond what a line edit holds unless told (32,767 characters);
    // a text in use is also the first of its history, as a file saved by the program has it.
    struct Key {
      // The tag begins the value and tells the sections apart; keys with the same tag expect the
      // same text.
      const char16_t* section;
      const char16_t* key;
      const char* tag;
    };
    const Key keys[] = {{u"DirectlySeparater", u"DirectlySeparater", "sep"},
                        {u"DirectlySeparater", u"DirectlySeparater1", "sep"},
                        {u"AddHead", u"AddHead", "head"},
                        {u"AddHead", u"AddHead1", "head"},
                        {u"AddHead", u"AddHead2", "head2"},
                        {u"AddFoot", u"AddFoot", "foot"},
                        {u"AddFoot", u"AddFoot1", "foot"},
                        {u"FileName", u"FileName-1-1", "before"},
                        {u"FileName", u"FileName-1-2", "after"},
                        {u"FilePattern", u"FilePattern1", "pattern"},
                        {u"DirTo", u"DirTo", "/dst"},
                        {u"DirTo", u"DirTo1", "/dst"}};
    // 字 takes three bytes in UTF-8, so 100,000 of them make 300,000 bytes, with the tag in front.
    const auto value = [](const char* tag) { return QLatin1String(tag) + QString(100000, QChar(u'字')); };
    QString ini;
    QString section;
    for (const Key& k : keys) {
      // A header is written only when the section changes, so keys of one section must stand
      // together in `keys`; otherwise its header would appear twice.
      if (section != QString::fromUtf16(k.section)) {
        section = QString::fromUtf16(k.section);
        ini += QStringLiteral("[") + section + QStringLiteral("]\n");
      }
      ini += QString::fromUtf16(k.key) + u'=' + value(k.tag) + u'\n';
    }
    WindowFixture f(ini);
    // The pair goes through the grid's editor and back: chosen, then changed as it stands.
    f.Find<QTableWidget>(QStringLiteral("grd_MSFlex_FileChg"))->setCurrentCell(0, 1);
    f.Find<QPushButton>(QStringLiteral("cmd_grd_FileChg(0)"))->click();
    // Closing is what saves, so the values below are read from the file only after it.
    QVERIFY(f.window().close());
    QStringList cut;
    for (const Key& k : keys) {
      const QString saved = f.Setting(k.section, k.key);
      // Collects every value that differs, with its key and length, instead of stopping at the
      // first; printing the texts themselves would flood the log.
      if (saved != value(k.tag)) cut << QStringLiteral("%1 (%2)").arg(QString::fromUtf16(k.key)).arg(saved.size());
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
  }

  void windowKeepsItsMinimumAndLaysOutOnResize() {
    WindowFixture f;
    MainWindow& w = f.window();
    const Twips& t = w.twips();
    // `resize()` sets the client size while the limits are given for the outer size, so the
    // difference is measured once and taken off below.
    const QSize decoration = w.frameGeometry().size() - w.geometry().size();
    w.resize(100, 100);
    // Lets the resize events run, as the window may correct its size in answer to them.
    QTest::qWait(20);
    QCOMPARE(w.frameGeometry().width(), t.ToPxX(kMinOuterWidth));
    // The floor for the height is twice the command frame's design height, the same rule that the
    // layout applies.
    QCOMPARE(w.frameGeometry().height(), t.ToPxY(2 * kDesignCommandHeight));
    w.resize(t.ToPxX(12000) - decoration.width(), t.ToPxY(9000) - decoration.height());
    QTest::qWait(20);
    // The status panels and the right source frame follow the new width.
    const int client_width = t.FromPxX(w.centralWidget()->width());
    // The first panel gets what the two fixed panels and 300 twips leave. Panel names count from
    // 1, so this is the stretching one.
    QCOMPARE(f.Find<QLabel>(QStringLiteral("bar_StatusBar_01_Panel(1)"))->width(),
             t.ToPxX(client_width - 2 * kStatusPanelWidth - 300));
    QCOMPARE(f.Find<QLabel>(QStringLiteral("bar_StatusBar_01_Panel(2)"))->width(), t.ToPxX(kStatusPanelWidth));
    QCOMPARE(f.Find<QLabel>(QStringLiteral("bar_StatusBar_01_Panel(3)"))->width(), t.ToPxX(kStatusPanelWidth));
    auto* select = f.Find<QFrame>(QStringLiteral("pic_fra_Select"));
    auto* right = f.Find<QFrame>(QStringLiteral("pic_fra_File(1)"));
    // `QRect::right()` is the last pixel inside (left + width - 1), so 1 is added to get the edge.
    // That edge must lie 100 twips before the select frame's end.
    QCOMPARE(right->geometry().right() + 1, select->width() - t.ToPxX(100));
    auto* grid_frame = f.Find<QFrame>(QStringLiteral("pic_fra_FileChg_Sub(1)"));
    // The same + 1 for `bottom()`: the grid frame begins on the pixel row right after the editing
    // row, with no gap and no overlap.
    QCOMPARE(grid_frame->y(), f.Find<QFrame>(QStringLiteral("pic_fra_FileChg_Sub(0)"))->geometry().bottom() + 1);
  }

  void captionsEndBeforeTheirControls_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("control");
    QTest::newRow("separator") << "lbl_Label_01(11)" << "cmb_DirSep";
    QTest::newRow("component counts") << "lbl_Label_01(10)" << "txt_DirName_Head";
    QTest::newRow("maximum length") << "lbl_Label_01(9)" << "txt_FileNameLength";
    QTest::newRow("head text") << "lbl_Label_01(8)" << "cmb_AddHead";
    QTest::newRow("foot text") << "lbl_Label_01(7)" << "cmb_AddFoot";
    QTest::newRow("position") << "lbl_Label_01(6)" << "opt_AddPosition(0)";
    QTest::newRow("source folder") << "lbl_Label_02(0)" << "txt_OrgDirStr";
    QTest::newRow("added string") << "lbl_Label_02(1)" << "txt_AddDirStr";
  }
  void captionsEndBeforeTheirControls() {
    QFETCH(QString, label);
    QFETCH(QString, control);
    WindowFixture f;
    auto* caption = f.Find<CaptionLabel>(label);
    QVERIFY(caption != nullptr);
    // The design geometry stays; the text ends where the control begins and shows whole.
    const int text_right = caption->geometry().right() + 1 - caption->right_inset();
    // Label and control may overlap by design, so the end of the text is checked, not that of the
    // label: the right inset keeps the text clear of the control.
    QVERIFY(text_right <= f.Find<QWidget>(control)->x());
    // The text must also fit in the width that remains after the inset; otherwise ending in the
    // right place would mean being cut.
    QVERIFY(caption->fontMetrics().horizontalAdvance(caption->text()) <= caption->width() - caption->right_inset());
    QCOMPARE(caption->ShownText(), caption->text());
    // A font too large for the label keeps the end of the caption, the ":" included.
    f.window().findChild<QAction*>(QStringLiteral("mnu_FontSize_Size(24)"))->trigger();
    // At 24 points only some captions outgrow their label, so the check applies just to those.
    // They are shortened at the front: the shown text is shorter and still ends with " :".
    if (caption->fontMetrics().horizontalAdvance(caption->text()) > caption->width()) {
      QVERIFY(caption->ShownText().endsWith(QStringLiteral(" :")));
      QVERIFY(caption->ShownText().size() < caption->text().size());
    }
  }

  void comboBoxesFitTheirRowsAtTheDesignFont_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("below");
    QTest::newRow("separator over the counts") << "cmb_DirSep" << "txt_DirName_Head";
    QTest::newRow("separator over the spinner") << "cmb_DirSep" << "updn_DirName_Foot";
    QTest::newRow("head over foot") << "cmb_AddHead" << "cmb_AddFoot";
    QTest::newRow("foot over the position") << "cmb_AddFoot" << "opt_AddPosition(1)";
    QTest::newRow("drive over folders") << "drv_Drive_01" << "dir_Dir_01";
    QTest::newRow("pattern over files") << "cmb_File_01" << "fil_File_01";
    // An empty cell means that nothing below the box is compared; only its height and growth are
    // checked.
    QTest::newRow("destination") << "cmb_DirTo" << QString();
  }
  void comboBoxesFitTheirRowsAtTheDesignFont() {
    QFETCH(QString, box);
    QFETCH(QString, below);
    WindowFixture f;
    auto* combo = f.Find<QComboBox>(box);
    // At the design font each box is 300 twips high, converted with the window's own scale.
    QCOMPARE(combo->height(), f.window().twips().ToPxY(300));
    if (!below.isEmpty()) {
      // `bottom()` is the last pixel row of the box, so "less than" allows the two to touch but
      // not to overlap.
      QVERIFY(combo->geometry().bottom() < f.Find<QWidget>(below)->y());
    }
    // A larger font still makes the box taller.
    const int design = combo->height();
    f.window().findChild<QAction*>(QStringLiteral("mnu_FontSize_Size(18)"))->trigger();
    QVERIFY(combo->height() > design);
  }

  void startsAtDesignSizeCentred() {
    WindowFixture f;
    MainWindow& w = f.window();
    const Twips& t = w.twips();
    // The design size is the outer size, title bar and borders included, hence `frameGeometry()`
    // and not `geometry()`.
    QCOMPARE(w.frameGeometry().width(), t.ToPxX(9600));
    QCOMPARE(w.frameGeometry().height(), t.ToPxY(7200));
    const QRect screen = w.screen()->geometry();
    // Centring is worked out in twips and converted last, so rounding matches the window's. At 15
    // twips a pixel, a screen 1280 pixels wide is 19200 twips: (19200 - 9600) / 2 = 4800, or 320
    // pixels from the left.
    QCOMPARE(w.frameGeometry().left(),
             screen.left() + t.ToPxX((t.FromPxX(screen.width()) - 9600) / 2));
    QCOMPARE(w.frameGeometry().top(),
             screen.top() + t.ToPxY((t.FromPxY(screen.height()) - 7200) / 2));
  }

  void fontSizeMenu() {
    WindowFixture f;
    // Returns every checked size, so comparing with a list of one proves both that the right size
    // is checked and that the former one was cleared.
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
    // Both measures are taken before the size changes, to compare with afterwards.
    const QRect files_before = files->geometry();
    const int box_height_before = dir_to->height();
    f.window().findChild<QAction*>(QStringLiteral("mnu_FontSize_Size(12)"))->trigger();
    QCOMPARE(checked(), QStringList{QStringLiteral("12")});
    // One control from each kind of area, a status panel included, to show that the new size
    // reaches the whole window.
    for (const char* name : {"cmd_Start", "cmb_DirSep", "txt_grd_Befor", "grd_MSFlex_FileChg",
                             "lbl_Label_01(11)", "fil_File_01", "bar_StatusBar_01_Panel(2)"}) {
      QCOMPARE(f.Find<QWidget>(QLatin1String(name))->font().pointSize(), 12);
    }
    // Only the size changes; the control keeps its own design family.
    QCOMPARE(f.Find<QWidget>(QStringLiteral("txt_grd_Befor"))->font().family(),
             QStringLiteral("ＭＳ ゴシック"));
    // The window's own font stays at the design size: the menu sets the fonts of the controls.
    QCOMPARE(f.window().font().pointSize(), MainWindow::kDesignFontSize);
    // Box heights follow the font at once; what lies below stays until the next resize.
    QVERIFY(dir_to->height() > box_height_before);
    QCOMPARE(files->geometry(), files_before);
  }

  void versionBox() {
    WindowFixture f;
    SeenBox seen;
    // Must come before the trigger, which does not return until the box is closed.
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
    // The split leaves an empty last piece because the fifth line also ends in CR LF.
    QCOMPARE(lines[5], QString());
  }

  void helpOpensThePageLikeEveryHelpButton() {
    WindowFixture f;
    f.window().findChild<QAction*>(QStringLiteral("mnu_Help_Help"))->trigger();
    // The whole list is compared, so the page is opened exactly once.
    QCOMPARE(f.opened(), QStringList{f.folder() + QStringLiteral("/Sorvel.html")});

    // Without a help path: the message, and nothing opened.
    f.state().help_file_path.clear();
    SeenBox seen;
    AnswerNextBox(QMessageBox::Ok, &seen);
    f.window().findChild<QAction*>(QStringLiteral("mnu_Help_Help"))->trigger();
    QVERIFY(seen.shown);
    QCOMPARE(seen.text, QStringLiteral("ﾍﾙﾌﾟの目次を表示できません。 このﾌﾟﾛｼﾞｪｸﾄに関連付けられたﾍﾙﾌﾟが存在しません。"));
    QCOMPARE(seen.title, QStringLiteral("Sorvel"));
    QCOMPARE(seen.icon, QMessageBox::Information);
    QCOMPARE(seen.buttons, QStringList{QStringLiteral("OK")});
    // Still the one entry from the first click: the second click added nothing.
    QCOMPARE(f.opened().size(), 1);
  }

  // The page speaks of what the user sees: every caption, button and menu of the window, and
  // none of the names the program gives its controls inside.
  void helpPageShipsBesideTheExecutable() {
    // Looks beside the running test program, so the build has to put the page there.
    QFile page(QCoreApplication::applicationDirPath() + QStringLiteral("/Sorvel.html"));
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    WindowFixture f;
    QStringList shown;
    for (QLabel* label : f.window().findChildren<QLabel*>()) {
      // Takes the caption labels only; others, such as the status panels, are not captions that
      // the page would name.
      if (label->objectName().startsWith(QStringLiteral("lbl_Label_"))) shown << label->text();
    }
    for (QAbstractButton* button : f.window().findChildren<QAbstractButton*>()) {
      // The underscore picks out buttons named in this window's style, and the second test drops
      // those without a caption, such as the last two of the grid row.
      if (button->objectName().contains(u'_') && !button->text().isEmpty()) shown << button->text();
    }
    for (QAction* menu : f.window().menuBar()->actions()) {
      shown << menu->text();
      // The font sizes are numbers only; the page names the menu.
      if (menu->menu()->objectName() == QStringLiteral("mnu_FontSize")) continue;
      // A separator adds an empty text, which every page contains, so it cannot fail the search
      // below.
      for (QAction* item : menu->menu()->actions()) shown << item->text();
    }
    // Guards the loop below: if the lookups found next to nothing, it would pass without checking
    // anything.
    QVERIFY(shown.size() > 20);
    // The page names a menu as it reads, without its access key ("ツール(&T)" is "ツール").
    const QRegularExpression access_key(QStringLiteral("\\(&.\\)$"));
    for (const QString& text : shown) {
      // The access key is removed before escaping, because the pattern looks for a plain "&" and
      // escaping would turn it into "&amp;". The escaped form is what the page's source holds.
      QVERIFY2(html.contains(QString(text).remove(access_key).toHtmlEscaped()), qPrintable(text));
    }
    // Matches a control prefix, an underscore and a letter, so "cmd_Start" in the page would be
    // found, while the word "Start" alone would not.
    const QRegularExpression inner_name(
        QStringLiteral("\\b(txt|cmb|cmd|opt|grd|updn|lbl|pic|bar|drv|dir|fil|mnu|frm|va)_[A-Za-z]"));
    const QRegularExpressionMatch found = inner_name.match(html);
    // On failure the message shows the first name found in the page.
    QVERIFY2(!found.hasMatch(), qPrintable(found.captured()));
  }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
