/*
 * Drives the naming controls of the window by key presses, input-method commits, wheel events and
 * direct setText calls, then checks the directory string they produce. The test functions with a
 * _data partner run once per row of its table. A test that checks the string puts a source path
 * into the fixture's state, changes boxes, and reads the result from the read-out box, at times
 * from the state as well. Retype stands in for the user's typing, while setText and setEditText
 * bypass the key filters. The last two tests depend on focus moving between widgets.
 */
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QWheelEvent>

#include "desktop/qt_text.h"
#include "system/path.h"
#include "ui/up_down.h"
#include "window_fixture.h"

using namespace sorvel;
using namespace sorvel::ui;
using namespace sorvel::ui::test;

namespace {

// Components: 0 the empty root, 1 'Data', 2 'Photos', 3 'Summer2003', 4 'X', written with the
// system's separator as the window keeps the source folder.
const std::u16string kPath = [] {
  // Splitting at the separator gives five components, because the leading slash leaves an empty
  // one in front. The head and foot numbers in the tests count against these five.
  std::u16string path = u"/Data/Photos/Summer2003/X";
  for (char16_t& c : path) c = c == u'/' ? platform::PathSeparator().front() : c;
  return path;
}();

// Borrowed pointers to the fixture's widgets, usable only while that WindowFixture lives.
struct Inputs {
  QComboBox* sep;
  QComboBox* head_text;
  QComboBox* foot_text;
  QLineEdit* head;
  QLineEdit* foot;
  QLineEdit* max;
  QPlainTextEdit* shown;
};

// The initializers are matched to the fields by position. Swapping two boxes of the same type
// would still compile and make the tests drive the wrong one.
Inputs Controls(WindowFixture& f) {
  return {f.Find<QComboBox>(QStringLiteral("cmb_DirSep")),
          f.Find<QComboBox>(QStringLiteral("cmb_AddHead")),
          f.Find<QComboBox>(QStringLiteral("cmb_AddFoot")),
          f.Find<QLineEdit>(QStringLiteral("txt_DirName_Head")),
          f.Find<QLineEdit>(QStringLiteral("txt_DirName_Foot")),
          f.Find<QLineEdit>(QStringLiteral("txt_FileNameLength")),
          f.Find<QPlainTextEdit>(QStringLiteral("txt_AddDirStr"))};
}

// Replaces a box's text by typing, as the user would: select all, then type. The keys go where
// the keyboard sends them, to the widget that holds the focus.
void Retype(QWidget* field, const QString& text) {
  field->setFocus();
  QWidget* focus = field->window()->focusWidget();
  QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
  // Clearing is a step of its own so that an empty text leaves the box empty instead of keeping
  // the old selection.
  QTest::keyClick(focus, Qt::Key_Backspace);
  TypeText(field, text);
}

}  // namespace

// Each test function builds its own WindowFixture, so typed texts and separator history do not
// carry over from one to the next.
class NamingInputsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { InitWindowTests(); }

  void typingRebuildsTheString_data() {
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("foot");
    QTest::addColumn<QString>("max");
    QTest::addColumn<QString>("head_text");
    QTest::addColumn<QString>("foot_text");
    QTest::addColumn<QString>("expected");
    // Head 1 skips component 0, the empty root, so no separator leads the string.
    QTest::newRow("head 1") << "1" << "0" << "200" << "" << "" << "Data-Photos-Summer2003-X";
    QTest::newRow("head 1 foot 1") << "1" << "1" << "200" << "" << "" << "Data-Photos-Summer2003";
    // With head 0 the empty root is joined like the others, which gives the leading "-".
    QTest::newRow("head 0 takes the root") << "0" << "0" << "200" << "" << "" << "-Data-Photos-Summer2003-X";
    // "Data-Photos" has 11 characters and "-Summer2003" would make it 22, over 14. "-X" alone
    // would fit at 13, yet it is not taken: the first component that does not fit ends the string.
    QTest::newRow("max 14 stops for good") << "1" << "0" << "14" << "" << "" << "Data-Photos";
    QTest::newRow("head and foot texts") << "1" << "0" << "200" << "from_" << "_" << "from_Data-Photos-Summer2003-X_";
    // Of five components, head 1 and foot 3 leave one, "Data". The head text is put before it
    // without a separator.
    QTest::newRow("Japanese head text") << "1" << "3" << "200" << "元：" << "" << "元：Data";
    // An empty limit lets no component in, but the head and foot texts still appear.
    QTest::newRow("empty max takes nothing") << "1" << "0" << "" << "a" << "b" << "ab";
    QTest::newRow("head past the end") << "9" << "0" << "200" << "a" << "b" << "ab";
  }
  void typingRebuildsTheString() {
    QFETCH(QString, head);
    QFETCH(QString, foot);
    QFETCH(QString, max);
    QFETCH(QString, head_text);
    QFETCH(QString, foot_text);
    QFETCH(QString, expected);
    WindowFixture f;
    // Set before the first edit, since the rebuilds that the edits trigger read the path from the
    // state.
    f.state().va_str_Path = kPath;
    Inputs in = Controls(f);
    Retype(in.sep, QStringLiteral("-"));
    Retype(in.head, head);
    Retype(in.foot, foot);
    Retype(in.max, max);
    Retype(in.head_text, head_text);
    Retype(in.foot_text, foot_text);
    QCOMPARE(in.shown->toPlainText(), expected);
    QCOMPARE(platform::ToQ(f.state().va_str_AddDirStr), expected);
    QCOMPARE(platform::ToQ(f.state().va_str_DirSep), QStringLiteral("-"));
    QCOMPARE(platform::ToQ(f.state().va_str_AddHead), head_text);
    QCOMPARE(platform::ToQ(f.state().va_str_AddFoot), foot_text);
    // The position does not touch the string.
    f.Find<QRadioButton>(QStringLiteral("opt_AddPosition(1)"))->click();
    QCOMPARE(in.shown->toPlainText(), expected);
  }

  void programSetTextRaisesTheChangeHandling() {
    WindowFixture f;
    f.state().va_str_Path = kPath;
    Inputs in = Controls(f);
    // Setting the text from code has to rebuild the string just as typing does.
    in.head->setText(QStringLiteral("1"));
    in.sep->setEditText(QStringLiteral("+"));
    QCOMPARE(in.shown->toPlainText(), QStringLiteral("Data+Photos+Summer2003+X"));
    QCOMPARE(platform::ToQ(f.state().va_str_DirSep), QStringLiteral("+"));
    // Pasted or set text is not filtered; the build turns name characters into "_".
    in.sep->setEditText(QStringLiteral(":"));
    QCOMPARE(in.sep->currentText(), QStringLiteral(":"));
    QCOMPARE(in.shown->toPlainText(), QStringLiteral("Data_Photos_Summer2003_X"));
    // A limit that is not a number takes no component, and with no head or foot text the result is
    // empty.
    in.max->setText(QStringLiteral("abc"));
    QCOMPARE(in.max->text(), QStringLiteral("abc"));
    QCOMPARE(in.shown->toPlainText(), QString());
  }

  void keyFilters() {
    WindowFixture f;
    Inputs in = Controls(f);
    for (QComboBox* box : {in.sep, in.head_text, in.foot_text}) {
      Retype(box, QStringLiteral("a\\b/c:d*e?f\"g<h>i|jあ"));
      QCOMPARE(box->currentText(), QStringLiteral("abcdefghijあ"));
    }
    for (QLineEdit* box : {in.head, in.foot, in.max}) {
      // Only ASCII digits and the period get through: the letter, the minus, the space, the
      // full-width 2 and the carriage return are dropped.
      Retype(box, QStringLiteral("1a- ２2.\r"));
      QCOMPARE(box->text(), QStringLiteral("12."));
      // Backspace must pass the filter and still edit. It also leaves "12" in the limit box for
      // the copy below.
      QTest::keyClick(box, Qt::Key_Backspace);
      QCOMPARE(box->text(), QStringLiteral("12"));
    }
    // Shortcuts are no typed characters: copy and paste still work in a number box.
    in.max->selectAll();
    QTest::keyClick(in.max, Qt::Key_C, Qt::ControlModifier);
    in.head->clear();
    QTest::keyClick(in.head, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(in.head->text(), QStringLiteral("12"));
    // What an input method commits is typed as well.
    for (QComboBox* box : {in.sep, in.head_text, in.foot_text}) {
      Retype(box, QString());
      // A commit arrives as one piece, but only its forbidden characters are removed; the rest is
      // kept.
      CommitText(box, QStringLiteral("区切:り|"));
      QCOMPARE(box->currentText(), QStringLiteral("区切り"));
    }
    for (QLineEdit* box : {in.head, in.foot, in.max}) {
      Retype(box, QString());
      CommitText(box, QStringLiteral("１2ａ3"));
      QCOMPARE(box->text(), QStringLiteral("23"));
    }
  }

  void spinnersStepTheirBoxes() {
    WindowFixture f;
    f.state().va_str_Path = kPath;
    Inputs in = Controls(f);
    in.sep->setEditText(QStringLiteral("-"));
    auto* up = f.Find<UpDown>(QStringLiteral("updn_DirName_Head"))->findChild<QToolButton*>(QStringLiteral("up"));
    auto* down = f.Find<UpDown>(QStringLiteral("updn_DirName_Head"))->findChild<QToolButton*>(QStringLiteral("down"));
    up->click();
    QCOMPARE(in.head->text(), QStringLiteral("1"));
    QCOMPARE(in.shown->toPlainText(), QStringLiteral("Data-Photos-Summer2003-X"));
    // The first click goes from 1 to 0, the second finds the minimum and changes nothing.
    down->click();
    down->click();
    QCOMPARE(in.head->text(), QStringLiteral("0"));
    // Stepping from text that is not a number gives 0, not 1.
    in.head->setText(QStringLiteral("x"));
    up->click();
    QCOMPARE(in.head->text(), QStringLiteral("0"));
    f.Find<UpDown>(QStringLiteral("updn_FileNameLength"))->Step(1);
    QCOMPARE(in.max->text(), QStringLiteral("201"));
  }

  // The input column is either a key name or "wheel", target and angle delta joined by
  // underscores; 120 is one notch.
  void keysAndWheelStepLikeTheSpinner_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("spinner");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    const QString head = QStringLiteral("txt_DirName_Head");
    const QString head_spin = QStringLiteral("updn_DirName_Head");
    const QString length = QStringLiteral("txt_FileNameLength");
    const QString length_spin = QStringLiteral("updn_FileNameLength");
    QTest::newRow("up_key") << head << head_spin << "1" << "key_up" << "2";
    QTest::newRow("down_key") << head << head_spin << "1" << "key_down" << "0";
    QTest::newRow("down_key_at_the_minimum") << head << head_spin << "0" << "key_down" << "0";
    QTest::newRow("up_key_at_the_maximum") << length << length_spin << "999" << "key_up" << "999";
    QTest::newRow("up_key_on_no_number") << head << head_spin << "x" << "key_up" << "0";
    QTest::newRow("wheel_up_over_the_box") << head << head_spin << "1" << "wheel_box_120" << "2";
    QTest::newRow("wheel_down_over_the_box") << length << length_spin << "200" << "wheel_box_-120" << "199";
    QTest::newRow("wheel_up_over_the_spinner") << head << head_spin << "3" << "wheel_spinner_120" << "4";
    // A delta of -240 is two notches down, so 3 becomes 1 in a single event.
    QTest::newRow("two_notches_at_once") << head << head_spin << "3" << "wheel_spinner_-240" << "1";
    QTest::newRow("half_a_notch_does_nothing") << head << head_spin << "3" << "wheel_box_60" << "3";
  }
  void keysAndWheelStepLikeTheSpinner() {
    QFETCH(QString, box);
    QFETCH(QString, spinner);
    QFETCH(QString, start);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    WindowFixture f;
    f.state().va_str_Path = kPath;
    Inputs in = Controls(f);
    in.sep->setEditText(QStringLiteral("-"));
    auto* number = f.Find<QLineEdit>(box);
    auto* updown = f.Find<UpDown>(spinner);
    number->setText(start);
    if (input.startsWith(QStringLiteral("key_"))) {
      number->setFocus();
      QTest::keyClick(number, input == QStringLiteral("key_up") ? Qt::Key_Up : Qt::Key_Down);
    } else {
      const QStringList parts = input.split(u'_');
      // A wheel over the spinner is sent to its up button even when turning down, so the delta and
      // not the button must decide the direction.
      QWidget* target = parts[1] == QStringLiteral("box")
                            ? static_cast<QWidget*>(number)
                            : updown->findChild<QToolButton*>(QStringLiteral("up"));
      const QPointF at(target->width() / 2.0, target->height() / 2.0);
      QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, parts[2].toInt()),
                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      // sendEvent delivers before it returns, so the event can live on the stack and the text can
      // be checked right after.
      QApplication::sendEvent(target, &wheel);
    }
    QCOMPARE(number->text(), expected);
    // The string was rebuilt from the new text, as the box's change handling does.
    const QString shown = in.shown->toPlainText();
    // Setting an unchanged text raises no change signal, so the detour over "5" forces a fresh
    // rebuild to compare with. No row may expect "5", or the second call would do nothing.
    number->setText(QStringLiteral("5"));
    number->setText(expected);
    QCOMPARE(in.shown->toPlainText(), shown);
  }

  void historyInsertOnFocusOut() {
    WindowFixture f;
    Inputs in = Controls(f);
    f.window().activateWindow();
    // Focus changes are only dependable in an active window, and the history entry is made when
    // the separator box loses focus.
    QVERIFY(QTest::qWaitForWindowActive(&f.window()));
    const auto items = [&] {
      QStringList list;
      for (int i = 0; i < in.sep->count(); ++i) list << in.sep->itemText(i);
      return list;
    };
    // Typing alone is not enough: moving the focus to another box is what enters the text into the
    // history.
    const auto enter = [&](const QString& text) {
      Retype(in.sep, text);
      in.head->setFocus();
    };
    enter(QStringLiteral("-"));
    QCOMPARE(platform::ToQ(f.state().va_ary_DirSep(1)), QStringLiteral("-"));
    QCOMPARE(items(), QStringList{QStringLiteral("-")});
    enter(QStringLiteral("_"));
    QCOMPARE(items(), (QStringList{QStringLiteral("_"), QStringLiteral("-")}));
    // Entering a known separator again neither duplicates it nor moves it to the top, and the box
    // keeps the typed text.
    enter(QStringLiteral("-"));
    QCOMPARE(items(), (QStringList{QStringLiteral("_"), QStringLiteral("-")}));
    QCOMPARE(in.sep->currentText(), QStringLiteral("-"));
    QCOMPARE(platform::ToQ(f.state().va_str_DirSep), QStringLiteral("-"));
  }

  void leavingForStartEntersTheSeparatorFirst() {
    WindowFixture f;
    Inputs in = Controls(f);
    f.window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.window()));
    Retype(in.sep, QStringLiteral("#"));
    QString history_when_started;
    auto* start = f.Find<QPushButton>(QStringLiteral("cmd_Start"));
    // The history is read at the press, because after the click it could no longer be told whether
    // the separator was entered before the start or during it.
    connect(start, &QPushButton::pressed, this, [&] {
      history_when_started = platform::ToQ(f.state().va_ary_DirSep(1));
    });
    SeenBox seen;
    // Armed before the click, as the message box opens while the click is being handled and needs
    // an answer for it to return.
    AnswerNextBox(QMessageBox::Ok, &seen);  // the destination is empty
    QTest::mouseClick(start, Qt::LeftButton);
    QCOMPARE(history_when_started, QStringLiteral("#"));
    QVERIFY(seen.shown);
  }
};

// Supplies main with an application object. The moc include after it is needed because the
// Q_OBJECT class is defined in a source file.
QTEST_MAIN(NamingInputsTest)
#include "naming_inputs_test.moc"
