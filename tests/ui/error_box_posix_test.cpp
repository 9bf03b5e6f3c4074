#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "recording_shell.h"
#include "system/system_path.h"
#include "ui/error_box.h"

using sorvel::test::RecordingShell;

// Names made of bytes that are not UTF-8, which only a POSIX file system holds.
class ErrorBoxPosixTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // A folder named in Shift-JIS reads in the report as it reads in the folder list.
  void aPathThatIsNotUtf8IsShownDecoded() {
    sorvel::ui::ErrorBox box(QStringLiteral("/opt/sorvel/Sorvel.html"), shell_);
    QString text;
    QTimer::singleShot(0, [&] {
      auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(shown != nullptr);
      text = shown->text();
      shown->button(QMessageBox::Ok)->click();
    });
    const std::u16string description =
        u"「" + sorvel::platform::TextOfSystemBytes("/a/\x8E\xCA\x90\x5E") + u"」を調べられません";
    box.ShowErrMsg(2, u"frm_Main.dir_Dir_01_DblClick", description, u"2");
    QVERIFY2(text.contains(QStringLiteral("「/a/写真」を調べられません")), qPrintable(text));
  }

 private:
  RecordingShell shell_;
};

QTEST_MAIN(ErrorBoxPosixTest)
#include "error_box_posix_test.moc"
