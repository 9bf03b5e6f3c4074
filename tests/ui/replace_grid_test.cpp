/*
 * Drives the replacement table's editor through its real widgets and checks what the grid, the
 * three text boxes and the window's state hold afterwards. Each test starts its own window from a
 * settings text, mostly built by Pairs, and reaches the widgets through Editor, which turns grid
 * and boxes into short strings to compare. The steps inside a test build on each other, so the
 * chosen row and the box texts left by one click are the input of the next.
 */
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include "desktop/qt_text.h"
#include "system/path.h"
#include "window_fixture.h"

using namespace sorvel;
using namespace sorvel::ui;
using namespace sorvel::ui::test;

namespace {

// A settings file with the pairs "b1" → "a1" and so on, under the numbers given.
QString Pairs(std::initializer_list<int> numbers) {
  QString ini = QStringLiteral("[FileName]\n");
  // arg fills in both %1 of a line: 3 gives FileName-3-1=b3 and FileName-3-2=a3. Numbers left out
  // stay as gaps in the table.
  for (int n : numbers) ini += QStringLiteral("FileName-%1-1=b%1\nFileName-%1-2=a%1\n").arg(n);
  return ini;
}

// Holds pointers into the fixture's window, so the fixture has to be declared first and outlive
// it.
struct Editor {
  QTableWidget* grid;
  QLineEdit* before;
  QLineEdit* after;
  QLineEdit* number;
  // By index, as the tests use them: 0 changes the chosen pair, 1 adds, 2 deletes, 3 moves up, 4
  // moves down.
  QPushButton* button[5];

  explicit Editor(WindowFixture& f)
      : grid(f.Find<QTableWidget>(QStringLiteral("grd_MSFlex_FileChg"))),
        before(f.Find<QLineEdit>(QStringLiteral("txt_grd_Befor"))),
        after(f.Find<QLineEdit>(QStringLiteral("txt_grd_After"))),
        number(f.Find<QLineEdit>(QStringLiteral("txt_grd_Number"))) {
    for (int i = 0; i < 5; ++i) {
      button[i] = f.Find<QPushButton>(QStringLiteral("cmd_grd_FileChg(%1)").arg(i));
    }
  }

  // The grid as "number:before>after" rows; empty rows show as ":>".
  QStringList Rows() const {
    QStringList rows;
    for (int r = 0; r < grid->rowCount(); ++r) {
      // A QTableWidget cell that was never given an item returns null; it reads as empty text
      // here.
      const auto cell = [&](int c) { return grid->item(r, c) ? grid->item(r, c)->text() : QString(); };
      rows << cell(0) + QLatin1Char(':') + cell(1) + QLatin1Char('>') + cell(2);
    }
    return rows;
  }
  QString Boxes() const { return number->text() + QLatin1Char('|') + before->text() + QLatin1Char('|') + after->text(); }
  // Making the current cell current again signals nothing in Qt, so choosing the same row a second
  // time takes another column.
  void Choose(int row, int column = 1) { grid->setCurrentCell(row, column); }
};

}  // namespace

class ReplaceGridTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { InitWindowTests(); }

  void emptyTableAndOnePair() {
    WindowFixture f;
    Editor e(f);
    // A table without pairs still shows two blank rows; the first pair replaces both.
    QCOMPARE(e.Rows(), (QStringList{":>", ":>"}));
    e.before->setText(QStringLiteral("写真"));
    e.after->setText(QStringLiteral("P"));
    e.button[1]->click();
    QCOMPARE(e.Rows(), QStringList{"1:写真>P"});
    QCOMPARE(e.Boxes(), QStringLiteral("1|写真|P"));
    QCOMPARE(e.grid->currentRow(), 0);
    // The whole row has to be selected, not just the current cell.
    QVERIFY(e.grid->selectionModel()->isRowSelected(0, {}));
    e.button[2]->click();
    QCOMPARE(e.Rows(), (QStringList{":>", ":>"}));
    QCOMPARE(e.Boxes(), QStringLiteral("||"));
  }

  void editsThroughTheButtons() {
    WindowFixture f(Pairs({1, 2, 3, 4, 5}));
    const std::u16string sep = sorvel::platform::PathSeparator();
    f.state().va_str_Path = sep + u"b3" + sep + u"b4";
    Editor e(f);
    e.Choose(2);
    QCOMPARE(e.Boxes(), QStringLiteral("3|b3|a3"));
    e.button[2]->click();  // delete pair 3 of five: the former pair 4 is chosen
    QCOMPARE(e.Rows(), (QStringList{"1:b1>a1", "2:b2>a2", "3:b4>a4", "4:b5>a5"}));
    QCOMPARE(e.Boxes(), QStringLiteral("3|b4|a4"));
    // Every edit rebuilds the string: the path's 'b4' now becomes 'a4', 'b3' stays.
    QCOMPARE(f.Find<QPlainTextEdit>(QStringLiteral("txt_AddDirStr"))->toPlainText(), QStringLiteral("b3a4"));
    e.button[3]->click();  // up: pair 3 becomes 2 and stays chosen
    QCOMPARE(e.Rows(), (QStringList{"1:b1>a1", "2:b4>a4", "3:b2>a2", "4:b5>a5"}));
    QCOMPARE(e.Boxes(), QStringLiteral("2|b4|a4"));
    e.before->clear();
    e.after->clear();
    e.button[0]->click();  // change to empty acts as a delete
    QCOMPARE(e.Rows(), (QStringList{"1:b1>a1", "2:b2>a2", "3:b5>a5"}));
    QCOMPARE(e.Boxes(), QStringLiteral("2|b2|a2"));
    // Row 2 is pair 3, the last one left after the two deletes.
    e.Choose(2);
    e.button[4]->click();  // down on the last pair in use: no change, nothing chosen
    QCOMPARE(e.Rows(), (QStringList{"1:b1>a1", "2:b2>a2", "3:b5>a5"}));
    QCOMPARE(e.Boxes(), QStringLiteral("||"));
    QCOMPARE(e.grid->currentRow(), -1);
  }

  void commandsWithoutAChosenPairDoNothing() {
    WindowFixture f(Pairs({1, 2}));
    Editor e(f);
    e.before->setText(QStringLiteral("typed"));
    // Button 1 is left out because adding needs no chosen pair.
    for (int i : {0, 2, 3, 4}) {
      e.button[i]->click();
      QCOMPARE(e.Rows(), (QStringList{"1:b1>a1", "2:b2>a2"}));
      QCOMPARE(e.Boxes(), QStringLiteral("|typed|"));
    }
    // Up on pair 1 keeps even unapplied edits in the boxes.
    e.Choose(0);
    e.after->setText(QStringLiteral("unapplied"));
    e.button[3]->click();
    QCOMPARE(e.Boxes(), QStringLiteral("1|b1|unapplied"));
    // Clicking another cell of the chosen row fills the boxes again.
    e.Choose(0, 2);
    QCOMPARE(e.Boxes(), QStringLiteral("1|b1|a1"));
  }

  void editArrivingDuringAnEditIsDropped() {
    WindowFixture f(Pairs({1, 2, 3}));
    Editor e(f);
    e.Choose(1);
    // An up that runs while the delete yields acts on nothing: the delete completes alone.
    QTimer::singleShot(0, e.button[3], [&] { e.button[3]->click(); });
    // The zero timer is already waiting, so it fires inside this click as soon as the delete lets
    // events run.
    e.button[2]->click();
    QCOMPARE(e.Rows(), (QStringList{"1:b1>a1", "2:b3>a3"}));
    QCOMPARE(e.Boxes(), QStringLiteral("2|b3|a3"));
    // Three pairs became two, so number 3 has to be back to an empty pair.
    QCOMPARE(f.state().va_ary_FileChg(3), FileChgPair{});
  }

  void addToAFullTable() {
    QString ini = QStringLiteral("[FileName]\n");
    for (int n = 1; n <= 32; ++n) ini += QStringLiteral("FileName-%1-1=x\nFileName-%1-2=y\n").arg(n);
    WindowFixture f(ini);
    Editor e(f);
    const FileChgTable before = f.state().va_ary_FileChg;
    e.before->setText(QStringLiteral("new"));
    // All 32 numbers are taken: the add changes nothing in the table, yet the typed text is
    // cleared from the boxes.
    e.button[1]->click();
    QCOMPARE(f.state().va_ary_FileChg, before);
    QCOMPARE(e.grid->rowCount(), 32);
    QCOMPARE(e.Boxes(), QStringLiteral("||"));
    e.button[2]->click();  // still nothing chosen
    QCOMPARE(e.grid->rowCount(), 32);
  }

  void tableWithGapsIsEditedByNumber() {
    WindowFixture f(Pairs({2, 5}));
    Editor e(f);
    QCOMPARE(e.Rows(), (QStringList{"2:b2>a2", "5:b5>a5"}));
    // Rows count only the numbers in use, so row 1 stands for pair 5 here.
    e.Choose(1);
    QCOMPARE(e.Boxes(), QStringLiteral("5|b5|a5"));
    e.after->setText(QStringLiteral("new"));
    // Any change also closes the gaps: 2 becomes 1 and 5 becomes 2.
    e.button[0]->click();
    QCOMPARE(e.Rows(), (QStringList{"1:b2>a2", "2:b5>new"}));
    QCOMPARE(e.Boxes(), QStringLiteral("||"));  // pair 5 is empty after packing
  }

  void afterBoxRefusesNameCharacters() {
    WindowFixture f;
    Editor e(f);
    e.after->setFocus();
    // Refused characters are dropped singly and the rest of the typing still arrives.
    TypeText(e.after, QStringLiteral("a:b|c後"));
    QCOMPARE(e.after->text(), QStringLiteral("abc後"));
    e.before->setFocus();
    TypeText(e.before, QStringLiteral("a:b"));
    QCOMPARE(e.before->text(), QStringLiteral("a:b"));
  }

  void tabLeavesTheGridAndArrowsWalkIt() {
    WindowFixture f(Pairs({1, 2, 3}));
    Editor e(f);
    f.window().activateWindow();
    // Keyboard focus needs an active window, so the keys wait for it.
    QVERIFY(QTest::qWaitForWindowActive(&f.window()));
    e.grid->setFocus();
    e.Choose(0);
    QCOMPARE(e.Boxes(), QStringLiteral("1|b1|a1"));
    QTest::keyClick(e.grid, Qt::Key_Down);
    QCOMPARE(e.grid->currentRow(), 1);
    QCOMPARE(e.Boxes(), QStringLiteral("2|b2|a2"));
    // By default a QTableWidget uses Tab to step to the next cell; here it must pass the focus on
    // and leave the choice alone.
    QTest::keyClick(e.grid, Qt::Key_Tab);
    QVERIFY(f.window().focusWidget() != e.grid);
    QCOMPARE(e.grid->currentRow(), 1);
    QCOMPARE(e.Boxes(), QStringLiteral("2|b2|a2"));
  }
};

// Supplies main with a QApplication, which widgets need.
QTEST_MAIN(ReplaceGridTest)
#include "replace_grid_test.moc"
