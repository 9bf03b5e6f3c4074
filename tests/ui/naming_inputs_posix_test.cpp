#include <QComboBox>
#include <QPlainTextEdit>

#include "desktop/qt_text.h"
#include "window_fixture.h"

using namespace sorvel;
using namespace sorvel::ui::test;

// A source folder whose name is made of bytes that are not UTF-8, which only a POSIX file system
// holds.
class NamingInputsPosixTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { InitWindowTests(); }

  // A source folder named in Shift-JIS is shown decoded in both texts; the string keeps its bytes.
  void aFolderNameThatIsNotUtf8IsShownDecoded() {
    WindowFixture f;
    f.state().va_str_Path = platform::TextOfSystemBytes("/Data/\x8E\xCA\x90\x5E");
    auto* sep = f.Find<QComboBox>(QStringLiteral("cmb_DirSep"));
    sep->setFocus();
    QTest::keyClick(sep->window()->focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(sep->window()->focusWidget(), Qt::Key_Backspace);
    TypeText(sep, QStringLiteral("-"));
    QCOMPARE(f.Find<QPlainTextEdit>(QStringLiteral("txt_OrgDirStr"))->toPlainText(), QStringLiteral("/Data/写真"));
    QCOMPARE(f.Find<QPlainTextEdit>(QStringLiteral("txt_AddDirStr"))->toPlainText(), QStringLiteral("-Data-写真"));
    QCOMPARE(f.state().va_str_AddDirStr, platform::TextOfSystemBytes("-Data-\x8E\xCA\x90\x5E"));
  }
};

QTEST_MAIN(NamingInputsPosixTest)
#include "naming_inputs_posix_test.moc"
