/*
 * Drives the destination box and its buttons with simulated user events, then checks that the box
 * `dir_to`, the current text `va_str_DirTo` and the history `va_ary_DirTo` agree. Typing,
 * `setEditText` and the buttons change the current text at once; the history changes when the box
 * is left, through `Leave` or a direct `LostFocus` call. The `shell` and `reporter` members record
 * opens, folder choices and error reports, so a test can also prove that nothing happened. `main`
 * prepares the process before any window exists.
 */
#include <QLineEdit>
#include <QtTest>

#include "desktop/qt_text.h"
#include "ui/browser_fixture.h"

using namespace sorvel;
using sorvel::platform::FromQ;
using sorvel::platform::ToQ;

// QObject has to stay the first base: moc takes the first base class as the QObject one.
class DestinationRowTest : public QObject, public test::BrowserCase {
  Q_OBJECT

 private:
  // Copies the rows in display order, so one comparison covers content and order; the text in the
  // edit field is not part of it.
  QStringList Items() const {
    QStringList items;
    for (int i = 0; i < w_->dir_to->count(); ++i) items << w_->dir_to->itemText(i);
    return items;
  }
  // Types into the box, then moves the focus away, as a user leaving the box does.
  void Leave(const QString& text) {
    // The box must hold the focus first, since a widget without focus gets no focus-out event when
    // `files` takes it.
    w_->dir_to->setFocus();
    w_->dir_to->setEditText(text);
    w_->files->setFocus();
  }

 private slots:
  void init() { Init(); }
  void cleanup() { Cleanup(); }

  void typingKeepsTheDestinationEqualToTheBox() {
    w_->dir_to->setFocus();
    QString typed;
    // Comparing after each key demands that the state follow every prefix ("/", "/n", "/no"), not
    // just the finished text.
    for (const QChar c : QStringLiteral("/no/such")) {
      QTest::keyClick(w_->dir_to->lineEdit(), c.toLatin1());
      typed += c;
      QCOMPARE(state_->va_str_DirTo, FromQ(typed));
    }
    // 先 has no Latin-1 code, so it cannot go through `toLatin1()`; the event carries it as text
    // with an unknown key.
    QTest::sendKeyEvent(QTest::Click, w_->dir_to->lineEdit(), Qt::Key_unknown, QStringLiteral("先"),
                        Qt::NoModifier);
    QCOMPARE(state_->va_str_DirTo, u"/no/such先");
    QTest::keyClick(w_->dir_to->lineEdit(), Qt::Key_Backspace);
    QCOMPARE(state_->va_str_DirTo, u"/no/such");
  }

  void leavingEntersOnlyNewExistingDestinations() {
    QDir().mkpath(Dir(QStringLiteral("b")));
    QDir().mkpath(Dir(QStringLiteral("a")));

    // This folder is never created: the text stays in the box and in the state, but enters neither
    // slot 1 nor the list.
    Leave(Dir(QStringLiteral("missing")));
    QCOMPARE(state_->va_ary_DirTo(1), u"");
    QCOMPARE(w_->dir_to->count(), 0);
    QCOMPARE(w_->dir_to->currentText(), Dir(QStringLiteral("missing")));
    QCOMPARE(state_->va_str_DirTo, FromQ(Dir(QStringLiteral("missing"))));

    // The newest entry takes slot 1, so leaving with b and then a gives slots (a, b).
    Leave(Dir(QStringLiteral("b")));
    Leave(Dir(QStringLiteral("a")));
    QCOMPARE(state_->va_ary_DirTo(1), FromQ(Dir(QStringLiteral("a"))));
    QCOMPARE(state_->va_ary_DirTo(2), FromQ(Dir(QStringLiteral("b"))));
    QCOMPARE(Items(), (QStringList{Dir(QStringLiteral("a")), Dir(QStringLiteral("b"))}));
    QCOMPARE(w_->dir_to->currentText(), Dir(QStringLiteral("a")));
    QCOMPARE(state_->va_str_DirTo, FromQ(Dir(QStringLiteral("a"))));

    Leave(Dir(QStringLiteral("b")));  // already there: keeps its slot
    QCOMPARE(state_->va_ary_DirTo(1), FromQ(Dir(QStringLiteral("a"))));
    QCOMPARE(state_->va_ary_DirTo(2), FromQ(Dir(QStringLiteral("b"))));
    QCOMPARE(w_->reporter.shown, 0);
  }

  void theEntryAfter256PushesTheOldestOut() {
    // Padding to three digits turns 1 into "/h/001", so text order equals slot order. Slots count
    // from 1.
    for (int i = 1; i <= 256; ++i) state_->va_ary_DirTo(i) = FromQ(QStringLiteral("/h/%1").arg(i, 3, 10, QChar(u'0')));
    w_->destination->LostFocus();  // the copy run's call: the box's text is empty, nothing enters
    QCOMPARE(state_->va_ary_DirTo(256), u"/h/256");

    // The test folder exists, so it enters at slot 1 and moves the rest down by one: "/h/001" to
    // slot 2, "/h/255" to slot 256, and "/h/256" falls off.
    w_->dir_to->setEditText(Dir());
    w_->destination->LostFocus();
    QCOMPARE(state_->va_ary_DirTo(1), FromQ(Dir()));
    QCOMPARE(state_->va_ary_DirTo(2), u"/h/001");
    QCOMPARE(state_->va_ary_DirTo(256), u"/h/255");
    const QStringList items = Items();
    QCOMPARE(items.size(), 256);
    QVERIFY(!items.contains(QStringLiteral("/h/256")));
    QStringList sorted = items;
    sorted.sort();
    QCOMPARE(items, sorted);  // the drop-down lists in text order
    QCOMPARE(w_->dir_to->currentText(), Dir());
    QCOMPARE(state_->va_str_DirTo, FromQ(Dir()));
  }

  void destinationThatCannotBeExaminedIsReported() {
    QDir().mkpath(Dir(QStringLiteral("closed/inner")));
    // Without search permission on "closed", looking up "inner" fails with an error instead of
    // answering that it does not exist.
    QFile::setPermissions(Dir(QStringLiteral("closed")), {});
    if (!test::PermissionBitsCount(Dir(QStringLiteral("closed")))) {
      QSKIP("running as root without setpriv: permission bits cannot hide a folder");
    }
    // An examination that fails is reported once, unlike the plainly missing folder above, which
    // is not reported; neither enters the history.
    Leave(Dir(QStringLiteral("closed/inner")));
    QCOMPARE(w_->reporter.shown, 1);
    QCOMPARE(w_->reporter.last_source, u"frm_Main.cmb_DirTo_LostFocus");
    QCOMPARE(state_->va_ary_DirTo(1), u"");
  }

  void arrowTakesTheSourceFolderAlsoAtTheRoot_data() {
    QTest::addColumn<QString>("folder");
    QTest::newRow("root") << Root();
    // The empty cell stands for `Dir()`, filled in by the test function.
    QTest::newRow("subfolder") << QString();
  }
  void arrowTakesTheSourceFolderAlsoAtTheRoot() {
    QFETCH(QString, folder);
    const QString source = folder.isEmpty() ? Dir() : folder;
    w_->folder->setPath(source);
    QTest::mouseClick(w_->copy_dir[0], Qt::LeftButton);
    QCOMPARE(state_->va_str_DirTo, FromQ(source));
    QCOMPARE(w_->dir_to->currentText(), source);
    QCOMPARE(state_->va_ary_DirTo(1), u"");  // the history waits for the box to be left
  }

  void downMovesTheBrowserToTheDestination() {
    test::MakeFile(Dir(QStringLiteral("dest")), QStringLiteral("x.txt"));
    w_->dir_to->setEditText(Dir(QStringLiteral("dest")));
    QTest::mouseClick(w_->copy_dir[1], Qt::LeftButton);
    // The path is turned into the system's separators before it is compared with `Dir()`.
    QCOMPARE(QDir::toNativeSeparators(w_->folder->path()), Dir(QStringLiteral("dest")));
    QCOMPARE(state_->va_str_Path, FromQ(Dir(QStringLiteral("dest"))));
    QCOMPARE(w_->files->name(0), QStringLiteral("x.txt"));

    // A missing destination gives one report and leaves the browser on "dest".
    w_->dir_to->setEditText(Dir(QStringLiteral("missing")));
    QTest::mouseClick(w_->copy_dir[1], Qt::LeftButton);
    QCOMPARE(w_->reporter.shown, 1);
    QCOMPARE(QDir::toNativeSeparators(w_->folder->path()), Dir(QStringLiteral("dest")));
  }

  void openOnlyAnExistingDestination_data() {
    QTest::addColumn<QString>("destination");
    QTest::addColumn<bool>("opened");
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("missing") << QStringLiteral("missing") << false;
    QTest::newRow("folder") << QStringLiteral("dest") << true;
    // A file counts too: opening asks for existence, not for a folder.
    QTest::newRow("file") << QStringLiteral("dest/x.txt") << true;
  }
  void openOnlyAnExistingDestination() {
    QFETCH(QString, destination);
    QFETCH(bool, opened);
    test::MakeFile(Dir(QStringLiteral("dest")), QStringLiteral("x.txt"));
    const QString path = destination.isEmpty() ? QString() : Dir(destination);
    w_->dir_to->setEditText(path);
    QTest::mouseClick(w_->open, Qt::LeftButton);
    // Comparing the whole list proves that the path was opened exactly once, or not at all.
    QCOMPARE(w_->shell->opened, opened ? QStringList{path} : QStringList{});
    QCOMPARE(w_->reporter.shown, 0);
  }

  void selectTakesAnExistingChoiceAndCancelKeepsTheDestination_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("taken");
    QTest::newRow("cancel") << QString() << false;
    QTest::newRow("existing_folder") << QStringLiteral("picked") << true;
    // The dialog answers with a folder that was never made, so the choice is refused and "/kept"
    // stays.
    QTest::newRow("vanished_folder") << QStringLiteral("vanished") << false;
  }
  void selectTakesAnExistingChoiceAndCancelKeepsTheDestination() {
    QFETCH(QString, answer);
    QFETCH(bool, taken);
    QDir().mkpath(Dir(QStringLiteral("picked")));
    w_->dir_to->setEditText(QStringLiteral("/kept"));
    w_->shell->browse_answer = answer.isEmpty() ? QString() : Dir(answer);
    QTest::mouseClick(w_->select, Qt::LeftButton);
    QCOMPARE(w_->shell->browsed, 1);
    const QString expected = taken ? Dir(answer) : QStringLiteral("/kept");
    QCOMPARE(state_->va_str_DirTo, FromQ(expected));
    QCOMPARE(w_->dir_to->currentText(), expected);
    QCOMPARE(w_->dir_to->count(), 0);  // the history waits for the box to be left
    QCOMPARE(w_->reporter.shown, 0);
  }

  void selectStartsAtTheDestinationElseTheSource_data() {
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("start");
    QTest::newRow("existing_destination") << QStringLiteral("dest") << QStringLiteral("dest");
    QTest::newRow("missing_destination") << QStringLiteral("gone") << QStringLiteral("src");
    // Here an existing file is not enough: the dialog needs a folder to start in and falls back to
    // the source, "src".
    QTest::newRow("destination_is_a_file") << QStringLiteral("src/x.txt") << QStringLiteral("src");
    QTest::newRow("no_destination") << QString() << QStringLiteral("src");
  }
  void selectStartsAtTheDestinationElseTheSource() {
    QFETCH(QString, destination);
    QFETCH(QString, start);
    QDir().mkpath(Dir(QStringLiteral("dest")));
    test::MakeFile(Dir(QStringLiteral("src")), QStringLiteral("x.txt"));
    w_->folder->setPath(Dir(QStringLiteral("src")));
    w_->dir_to->setEditText(destination.isEmpty() ? QString() : Dir(destination));
    QTest::mouseClick(w_->select, Qt::LeftButton);
    QCOMPARE(w_->shell->browsed, 1);
    QCOMPARE(w_->shell->browse_start, Dir(start));
    QCOMPARE(w_->reporter.shown, 0);
  }
};

// `RunWithoutDacOverride` comes first, before Qt is set up, because the permission test depends on
// how the process runs. Test mode points the standard paths at test locations. The result of
// `qExec` becomes the exit code, so a failed test fails the program.
int main(int argc, char** argv) {
  test::RunWithoutDacOverride(argc, argv);
  QApplication app(argc, argv);
  QStandardPaths::setTestModeEnabled(true);
  app::InstallFontSubstitutions();
  DestinationRowTest t;
  return QTest::qExec(&t, argc, argv);
}

#include "destination_row_test.moc"
