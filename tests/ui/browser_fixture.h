#pragma once

// The program's own window, started as the program starts it, with a recording shell and error
// reports that are read and closed as they open; plus the set-up that the source browser's and
// the destination row's tests share.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>

#include "app/app_context.h"
#include "core/program_state.h"
#include "desktop/qt_text.h"
#include "recording_shell.h"
#include "ui/destination_row.h"
#include "ui/drive_list.h"
#include "ui/file_list.h"
#include "ui/folder_list.h"
#include "ui/main_window.h"
#include "ui/source_browser.h"

namespace sorvel::test {

/// Reads every error report the window shows and closes it with OK, so that a test goes on.
class ErrorReports : public QObject {
 public:
  ErrorReports() {
    auto* timer = new QTimer(this);
    timer->setInterval(5);
    connect(timer, &QTimer::timeout, this, [this] { CloseOpenReport(); });
    timer->start();
  }
  int shown = 0;
  std::int32_t last_number = 0;
  std::u16string last_source;
  QString last_text;

 private:
  void CloseOpenReport() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || box->objectName() != QStringLiteral("msg_Box") ||
        !box->windowTitle().endsWith(QStringLiteral(" Error"))) {
      return;
    }
    ++shown;
    last_text = box->text();
    last_number = Field(QStringLiteral("Number")).toInt();
    last_source = Field(QStringLiteral("Source")).toStdU16String();
    box->button(QMessageBox::Ok)->click();
  }
  QString Field(const QString& key) const {
    const QRegularExpression line(QStringLiteral("^%1 : (.*)$").arg(key),
                                  QRegularExpression::MultilineOption);
    return line.match(last_text).captured(1).trimmed();
  }
};

/// The real window with its settings file and help page in a temporary folder and without the
/// single-instance lock; its controls found by objectName, its handlers by type.
struct BrowserWindow {
  explicit BrowserWindow(const QString& app_folder,
                         const std::function<void(ProgramState&)>& fill = {}) {
    app::AppOptions options;
    options.single_instance = false;
    options.settings_path = app_folder + QStringLiteral("/Sorvel.ini");
    options.help_path = app_folder + QStringLiteral("/Sorvel.html");
    auto recording = std::make_shared<RecordingShell>();
    shell = recording.get();
    options.shell = recording;
    context = std::make_unique<app::AppContext>(options);
    state.help_file_path = context->HelpFilePath();
    context->LoadIni(state);
    if (fill) fill(state);
    InitValues(state);
    context->ShowMainWindow(state);

    window = context->window();
    copy_dir[0] = Find<QPushButton>("cmd_CopyDir(0)");
    copy_dir[1] = Find<QPushButton>("cmd_CopyDir(1)");
    open = Find<QPushButton>("cmd_DirTo_Open");
    select = Find<QPushButton>("cmd_DirTo_Select");
    dir_to = Find<QComboBox>("cmb_DirTo");
    drive = Find<ui::DriveList>("drv_Drive_01");
    pattern = Find<QComboBox>("cmb_File_01");
    folder = Find<ui::FolderList>("dir_Dir_01");
    files = Find<ui::FileList>("fil_File_01");
    panel2 = Find<QLabel>("bar_StatusBar_01_Panel(2)");
    panel3 = Find<QLabel>("bar_StatusBar_01_Panel(3)");
    info = Find<QPlainTextEdit>("txt_Info_File");
    info_label = Find<QLabel>("lbl_Info_File");
    browser = window->findChild<ui::SourceBrowser*>();
    destination = window->findChild<ui::DestinationRow*>();
    if (browser == nullptr || destination == nullptr) qFatal("the window has no browser handlers");
  }

  template <class W>
  W* Find(const char* name) const {
    W* w = window->findChild<W*>(QString::fromLatin1(name));
    if (w == nullptr) qFatal("the window has no control %s", name);
    return w;
  }

  void Show() {
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
  }

  ProgramState state;
  std::unique_ptr<app::AppContext> context;
  ErrorReports reporter;
  ui::MainWindow* window = nullptr;
  RecordingShell* shell = nullptr;
  std::array<QPushButton*, 2> copy_dir{};
  QPushButton* open = nullptr;
  QPushButton* select = nullptr;
  QComboBox* dir_to = nullptr;
  ui::DriveList* drive = nullptr;
  QComboBox* pattern = nullptr;
  ui::FolderList* folder = nullptr;
  ui::FileList* files = nullptr;
  QLabel* panel2 = nullptr;
  QLabel* panel3 = nullptr;
  QPlainTextEdit* info = nullptr;
  QLabel* info_label = nullptr;
  ui::SourceBrowser* browser = nullptr;
  ui::DestinationRow* destination = nullptr;
};

/// What a test class of the browser's window shares: one test's temporary folder tree and
/// window. Folders a test closed are opened again so that the tree can go.
class BrowserCase {
 protected:
  void Init() {
    tmp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(tmp_->isValid());
    QDir().mkpath(Dir(QStringLiteral("app")));
    window_ = std::make_unique<BrowserWindow>(Dir(QStringLiteral("app")));
    window_->Show();
    w_ = window_.get();
    state_ = &window_->state;
  }
  void Cleanup() {
    w_ = nullptr;
    state_ = nullptr;
    window_.reset();
    const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    QFile::setPermissions(tmp_->path(), open);
    QDirIterator it(tmp_->path(), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) QFile::setPermissions(it.next(), open);
    tmp_.reset();
  }
  // In the system's form, as the window keeps and shows paths.
  QString Dir(const QString& rel = QString()) const {
    return QDir::toNativeSeparators(rel.isEmpty() ? tmp_->path() : tmp_->path() + u'/' + rel);
  }
  static QString Root() { return QDir::toNativeSeparators(QDir::rootPath()); }

  BrowserWindow* w_ = nullptr;
  ProgramState* state_ = nullptr;

 private:
  std::unique_ptr<QTemporaryDir> tmp_;
  std::unique_ptr<BrowserWindow> window_;
};

/// Makes a file of `bytes` bytes; gives its path.
inline QString MakeFile(const QString& folder, const QString& name, qint64 bytes = 0) {
  QDir().mkpath(folder);
  QFile f(folder + u'/' + name);
  if (!f.open(QIODevice::WriteOnly)) qFatal("cannot create %s", qPrintable(f.fileName()));
  f.write(QByteArray(bytes, 'x'));
  return f.fileName();
}

/// A double-click as the mouse makes it: press, release, then the double-click and its release.
inline void DoubleClick(QAbstractItemView* view, const QPoint& at) {
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
}

/// A drop of local paths from a file manager, sent to the list's viewport as a real drop: file:
/// URLs of the paths' bytes, percent-encoded, as a file manager sends them.
inline void DropPaths(QAbstractScrollArea* list, const QStringList& paths) {
  QMimeData mime;
  QByteArray uris;
  for (const QString& p : paths) {
    QByteArray bytes = QByteArray::fromStdString(platform::SystemBytes(platform::FromQ(QDir::fromNativeSeparators(p))));
    if (!bytes.startsWith('/')) bytes.prepend('/');  // a drive's path: file:///C:/...
    uris += "file://" + bytes.toPercentEncoding("/:") + "\r\n";
  }
  mime.setData(QStringLiteral("text/uri-list"), uris);
  QWidget* target = list->viewport();
  const QPointF at(10, 10);
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &drop);
}

/// Root passes permission bits by; the test program runs again without the override
/// capabilities so that an unreadable folder is unreadable. Call first in main.
void RunWithoutDacOverride(int argc, char** argv);

/// Hides a file or folder the system's way (on POSIX its leading dot already does).
void Hide(const QString& path);

/// The attribute line of the pop-up for a file just made, and for one then made read-only:
/// Windows marks every new file for the archive.
struct NewFileAttributes {
  QString plain;
  QString read_only;
};
NewFileAttributes NewFileAttributeLines();

/// Makes empty files of these names in `folder`, which exists.
void MakeEmptyFiles(const QString& folder, const QStringList& names);

/// A full-width and a half-width spelling of the same kana, in the order the system's file
/// manager lists them.
QStringList KanaOfBothWidths();

/// True when mode bits stop this process (not root, or root without the override capabilities).
bool PermissionBitsCount(const QString& closed_folder);

}  // namespace sorvel::test
