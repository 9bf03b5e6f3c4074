/*
 * Compares the preview's rows with names worked out from the window's current state while the
 * inputs of a run change: separator, replacement table, selection and options. PreviewFixture
 * makes the folders, opens the window and the preview, and turns the table into strings that
 * Expected() can be set against. Rows are awaited with the QTRY macros wherever the preview has to
 * catch up with a change. Later tests cover its place on the screen, its column widths and the
 * names it shows after a run.
 */
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>

#include "desktop/qt_text.h"
#include "ui/file_list.h"
#include "ui/preview_window.h"
#include "window_fixture.h"

using namespace sorvel;
using namespace sorvel::ui;
using namespace sorvel::ui::test;

namespace {

// Files made here hold the same single byte, which the skip-same test relies on. QVERIFY returns
// from this function alone: after a failed open the failure is recorded, but the caller goes on.
void Touch(const QString& path) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("x");
}

// A source folder of three files, a destination holding the first one's copy already, every file
// selected, and the preview open.
class PreviewFixture {
  // Declared first because src and dst are initialised from it; it is also destroyed last, after
  // the window that uses the folder.
  QTemporaryDir dir_;

 public:
  PreviewFixture() : src(dir_.filePath(QStringLiteral("src"))), dst(dir_.filePath(QStringLiteral("dst"))) {
    QDir().mkpath(src);
    QDir().mkpath(dst);
    // The name c has no extension, which covers a number put at the very end, as in c[001].
    for (const char* name : {"a.txt", "b.txt", "c"}) Touch(src + QLatin1Char('/') + QLatin1String(name));
    window_ = std::make_unique<WindowFixture>(
        QStringLiteral("[Sorvel]\nPath=%1\n[DirTo]\nDirTo=%2\n").arg(src, dst));
    // The prefix is read from the open window, so this copy can be made only after the window
    // exists. It must be there before the preview opens for a.txt to start as numbered.
    Touch(dst + QLatin1Char('/') + Add() + QStringLiteral("a.txt"));
    files()->setFocus();
    QTest::keyClick(files(), Qt::Key_A, Qt::ControlModifier);
    f().Find<QAction>(QStringLiteral("mnu_Tool_Preview"))->trigger();
    list = f().Find<QTableView>(QStringLiteral("lvw_Preview"));
  }

  WindowFixture& f() { return *window_; }
  FileList* files() { return f().Find<FileList>(QStringLiteral("fil_File_01")); }
  QString Add() { return platform::ToQ(f().state().va_str_AddDirStr); }
  /// The preview's rows as "source>target:state".
  QStringList Rows() const {
    QStringList rows;
    const QAbstractItemModel* model = list->model();
    for (int r = 0; r < model->rowCount(); ++r) {
      // With a prefix of X_, the row of a taken name reads a.txt>X_a[001].txt:番号付き [001].
      rows << model->index(r, 0).data().toString() + QLatin1Char('>') + model->index(r, 1).data().toString() +
                  QLatin1Char(':') + model->index(r, 2).data().toString();
    }
    return rows;
  }
  /// The rows the current settings give: a.txt is numbered while its plain name is taken.
  QStringList Expected() {
    // Disk and prefix are looked at on each call, so once the prefix changes, a.txt counts as a
    // new name again. Only the number 001 is known here: the result does not fit when a[001].txt
    // is taken as well.
    const QString a = QFile::exists(dst + QLatin1Char('/') + Add() + QStringLiteral("a.txt"))
                          ? QStringLiteral("a.txt>") + Add() + QStringLiteral("a[001].txt:番号付き [001]")
                          : QStringLiteral("a.txt>") + Add() + QStringLiteral("a.txt:新しい名前");
    return {a,
            QStringLiteral("b.txt>") + Add() + QStringLiteral("b.txt:新しい名前"),
            QStringLiteral("c>") + Add() + QStringLiteral("c:新しい名前")};
  }

  const QString src;
  const QString dst;
  // Belongs to the window's widgets and is not deleted here; null until the constructor has opened
  // the preview.
  QTableView* list = nullptr;

 private:
  std::unique_ptr<WindowFixture> window_;
};

}  // namespace

class PreviewWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { InitWindowTests(); }

  void opensBesideTheWindowWithEveryNameAndItsState() {
    PreviewFixture p;
    QVERIFY(p.list);
    QWidget* preview = p.list->window();
    QCOMPARE(preview->objectName(), QStringLiteral("frm_Preview"));
    QVERIFY(preview->isVisible());
    QCOMPARE(p.f().Find<QAction>(QStringLiteral("mnu_Tool_Preview"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    QTRY_COMPARE(p.Rows(), p.Expected());
    // The one file is the copy that the fixture made itself.
    QVERIFY2(QDir(p.dst).entryList(QDir::Files).size() == 1, "the preview copies nothing");
  }

  void followsTheSeparatorTheTableAndTheSelection() {
    PreviewFixture p;
    QTRY_COMPARE(p.Rows(), p.Expected());
    QVERIFY(p.Rows()[0].endsWith(QStringLiteral("[001]")));
    const QString before = p.Add();

    p.f().Find<QComboBox>(QStringLiteral("cmb_DirSep"))->setEditText(QStringLiteral("+"));
    // If the prefix stayed the same, the comparison below would pass on the old rows and prove
    // nothing.
    QVERIFY(p.Add() != before);
    QTRY_COMPARE(p.Rows(), p.Expected());

    p.f().Find<QLineEdit>(QStringLiteral("txt_grd_Befor"))->setText(QStringLiteral("src"));
    p.f().Find<QLineEdit>(QStringLiteral("txt_grd_After"))->setText(QStringLiteral("SOURCE"));
    p.f().Find<QPushButton>(QStringLiteral("cmd_grd_FileChg(1)"))->click();
    // src is the last component of the source folder's path, so replacing it shows in the prefix.
    QVERIFY(p.Add().contains(QStringLiteral("SOURCE")));
    QTRY_COMPARE(p.Rows(), p.Expected());

    // Home selects the first file alone.
    p.files()->setFocus();
    // End moves to the last file first, so that Home is a real change of the current row.
    QTest::keyClick(p.files(), Qt::Key_End);
    QTest::keyClick(p.files(), Qt::Key_Home);
    QTRY_COMPARE(p.Rows(), p.Expected().mid(0, 1));
  }

  // Every input of the request counts: skip-same on and off, and a replacement pair that only a
  // folder below the source folder uses, with subfolders included.
  void followsTheOptionsAndTheTableOfFoldersBelow() {
    PreviewFixture p;
    QDir(p.src).mkdir(QStringLiteral("deep"));
    Touch(p.src + QStringLiteral("/deep/d.txt"));
    // The components of the source folder are left out: its string has no "deep" in it.
    p.f().Find<QLineEdit>(QStringLiteral("txt_DirName_Head"))->setText(QString::number(p.src.split(u'/').size()));
    // The first file's copy under its new name, with the same bytes.
    Touch(p.dst + QLatin1Char('/') + p.Add() + QStringLiteral("a.txt"));
    QTRY_COMPARE(p.Rows(), p.Expected());

    auto* skip_same = p.f().Find<QAction>(QStringLiteral("mnu_Option_SkipSame"));
    skip_same->trigger();
    QVERIFY(p.f().state().options.skip_same);
    // Only the first row differs: the taken name of a.txt holds the same byte, while b.txt and c
    // have no copy to be compared with.
    QStringList same = p.Expected();
    same[0] = QStringLiteral("a.txt>") + p.Add() + QStringLiteral("a.txt:同じ内容がある (コピーしない)");
    QTRY_COMPARE(p.Rows(), same);
    skip_same->trigger();
    QTRY_COMPARE(p.Rows(), p.Expected());

    p.f().Find<QAction>(QStringLiteral("mnu_Option_SubFolders"))->trigger();
    p.files()->setFocus();
    QTest::keyClick(p.files(), Qt::Key_A, Qt::ControlModifier);
    // The fixture's three files and deep/d.txt, which comes last.
    QTRY_COMPARE(p.Rows().size(), 4);
    QVERIFY2(p.Rows()[3].startsWith(QDir::toNativeSeparators(QStringLiteral("deep/d.txt")) + QStringLiteral(">deep")),
             qPrintable(p.Rows()[3]));
    const QString add = p.Add();
    p.f().Find<QLineEdit>(QStringLiteral("txt_grd_Befor"))->setText(QStringLiteral("deep"));
    p.f().Find<QLineEdit>(QStringLiteral("txt_grd_After"))->setText(QStringLiteral("DEEP"));
    p.f().Find<QPushButton>(QStringLiteral("cmd_grd_FileChg(1)"))->click();
    // The new pair leaves the prefix of the source folder's own files as it was. A preview that
    // planned again only when this string changed would keep the old fourth row.
    QCOMPARE(p.Add(), add);
    QTRY_VERIFY2(p.Rows()[3].startsWith(QDir::toNativeSeparators(QStringLiteral("deep/d.txt")) + QStringLiteral(">DEEP")),
                 qPrintable(p.Rows()[3]));
    QCOMPARE(p.Rows().mid(0, 3), p.Expected());
  }

  // The preview stays on the main window's screen, and its columns show their names whole, the
  // name columns taking the width left over.
  void opensOnTheScreenWithWholeNames() {
    PreviewFixture p;
    QTRY_COMPARE(p.Rows(), p.Expected());
    QWidget* preview = p.list->window();
    const QRect room = p.f().window().screen()->availableGeometry();
    // frameGeometry includes the title bar and borders, so these must fit on the screen too.
    QVERIFY2(room.contains(preview->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                     .arg(preview->frameGeometry().x())
                                                                     .arg(preview->frameGeometry().y())
                                                                     .arg(preview->frameGeometry().width())
                                                                     .arg(preview->frameGeometry().height())));
    const QHeaderView* header = p.list->horizontalHeader();
    // sizeHintForColumn is public in QAbstractItemView but protected in QTableView, hence the
    // pointer to the base class.
    const QAbstractItemView* view = p.list;
    for (int c = 0; c < 3; ++c) QVERIFY2(header->sectionSize(c) >= view->sizeHintForColumn(c), qPrintable(QString::number(c)));

    const int state = header->sectionSize(2);
    const int wanted = header->length() + 300;
    // The window is wider than the viewport by what surrounds the columns, and this keeps that
    // difference. With a window of 540, a viewport of 500 and 700 wanted, the window becomes 740.
    preview->resize(preview->width() + wanted - p.list->viewport()->width(), preview->height());
    QTRY_COMPARE(p.list->viewport()->width(), wanted);
    // The state column keeps its width and the columns together still fill the viewport, so the
    // added width went to the two name columns.
    QCOMPARE(header->sectionSize(2), state);
    QCOMPARE(header->length(), wanted);
  }

  void showsTheNamesARunTookOnceItEnds() {
    PreviewFixture p;
    QTRY_COMPARE(p.Rows(), p.Expected());
    p.f().Find<QPushButton>(QStringLiteral("cmd_Start"))->click();
    // The same files selected again: each plain name is taken now by the run's own copies.
    p.files()->setFocus();
    QTest::keyClick(p.files(), Qt::Key_A, Qt::ControlModifier);
    const QString add = p.Add();
    // Written out because Expected() stops at 001. The fixture's file holds the plain name of
    // a.txt and the run took a[001].txt, so 002 is next; b.txt and c were copied under their plain
    // names and now get 001.
    QTRY_COMPARE(p.Rows(), (QStringList{QStringLiteral("a.txt>") + add + QStringLiteral("a[002].txt:番号付き [002]"),
                                        QStringLiteral("b.txt>") + add + QStringLiteral("b[001].txt:番号付き [001]"),
                                        QStringLiteral("c>") + add + QStringLiteral("c[001]:番号付き [001]")}));
  }
};

QTEST_MAIN(PreviewWindowTest)
#include "preview_window_test.moc"
