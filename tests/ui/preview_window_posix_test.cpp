#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include "copying/posix_file_system.h"
#include "desktop/qt_text.h"
#include "ui/preview_window.h"
#include "window_fixture.h"

using namespace sorvel;
using namespace sorvel::ui;

namespace {

void Touch(const QString& path) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("x");
}

}  // namespace

// A source folder made a link to itself, which only a POSIX file system holds.
class PreviewWindowPosixTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { ui::test::InitWindowTests(); }

  // A source folder whose files cannot be examined is named above the list; once it can be read,
  // the word goes.
  void saysWhenTheSourceFolderCannotBeRead() {
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("src"));
    // A link to itself: nothing in it can be looked up.
    QVERIFY(QFile::link(src, src));
    QDir(dir.path()).mkdir(QStringLiteral("dst"));
    CopyRequest request;
    request.source_folder = platform::FromQ(src);
    request.files = {u"", u"a.txt"};
    request.destination = platform::FromQ(dir.filePath(QStringLiteral("dst")));
    platform::PosixFileSystem fs;
    QWidget main;
    PreviewWindow preview(fs, [&] { return request; }, &main);
    preview.ShowBeside();
    auto* error = preview.findChild<QLabel*>(QStringLiteral("lbl_Preview_Error"));
    QVERIFY(error);
    QTRY_VERIFY(error->isVisible());
    const QString text = error->text();
    QVERIFY2(text.startsWith(QStringLiteral("コピー元フォルダを読めません: ") + src + QStringLiteral(" (")) &&
                 text.endsWith(u')') && text.size() > src.size() + 20,
             qPrintable(text));
    QCOMPARE(preview.model().plans().size(), 0u);

    QVERIFY(QFile::remove(src));
    QDir(dir.path()).mkdir(QStringLiteral("src"));
    Touch(src + QStringLiteral("/a.txt"));
    preview.Replan();
    QTRY_COMPARE(preview.model().plans().size(), 1u);
    QVERIFY(!error->isVisible());
  }
};

QTEST_MAIN(PreviewWindowPosixTest)
#include "preview_window_posix_test.moc"
