#pragma once

// A small window holding the browser's and the destination row's controls, a recording shell
// and a recording error report, for the window tests of both controllers.

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <memory>
#include <unistd.h>

#include "core/program_state.h"
#include "platform/qt/shell.h"
#include "ui/destination_row.h"
#include "ui/drive_list.h"
#include "ui/file_list.h"
#include "ui/folder_list.h"
#include "ui/source_browser.h"

namespace sorvel::test {

/// Records what would have been opened; BrowseFolder gives a scripted answer.
class RecordingShell : public platform::Shell {
 public:
  void Open(const QString& path) override { opened << path; }
  QString BrowseFolder(QWidget*) override {
    ++browsed;
    return browse_answer;
  }
  QStringList opened;
  QString browse_answer;
  int browsed = 0;
};

class RecordingReporter : public ErrorReporter {
 public:
  using ErrorReporter::ShowErrMsg;
  void ShowErrMsg(std::int32_t number, const std::u16string& source, const std::u16string& description,
                  const std::u16string&) override {
    ++shown;
    last_number = number;
    last_source = source;
    last_description = description;
  }
  int shown = 0;
  std::int32_t last_number = 0;
  std::u16string last_source;
  std::u16string last_description;
};

/// The controls with their objectNames, laid out roughly as the main window places them.
struct BrowserWindow {
  explicit BrowserWindow(ProgramState& state) {
    window.setObjectName(QStringLiteral("frm_Main"));
    auto* grid = new QGridLayout(&window);
    auto add = [&](auto* w, const char* name, int row, int col, int col_span = 1) {
      w->setObjectName(QString::fromLatin1(name));
      grid->addWidget(w, row, col, 1, col_span);
      return w;
    };
    copy_dir[0] = add(new QPushButton(QStringLiteral("→")), "cmd_CopyDir(0)", 0, 0);
    copy_dir[1] = add(new QPushButton(QStringLiteral("↓")), "cmd_CopyDir(1)", 0, 1);
    open = add(new QPushButton(QStringLiteral("Open")), "cmd_DirTo_Open", 0, 2);
    select = add(new QPushButton(QStringLiteral("Select")), "cmd_DirTo_Select", 0, 3);
    dir_to = add(new QComboBox, "cmb_DirTo", 1, 0, 4);
    dir_to->setEditable(true);
    dir_to->setInsertPolicy(QComboBox::InsertAlphabetically);
    drive = add(new ui::DriveList, "drv_Drive_01", 2, 0, 2);
    pattern = add(new QComboBox, "cmb_File_01", 2, 2, 2);
    pattern->setEditable(true);
    pattern->addItem(QStringLiteral("*.*"));
    folder = add(new ui::FolderList, "dir_Dir_01", 3, 0, 2);
    files = add(new ui::FileList, "fil_File_01", 3, 2, 2);
    panel2 = add(new QLabel, "bar_StatusBar_01_Panel(2)", 4, 2);
    panel3 = add(new QLabel, "bar_StatusBar_01_Panel(3)", 4, 3);
    info = new QPlainTextEdit(&window);
    info->setObjectName(QStringLiteral("txt_Info_File"));
    info->setReadOnly(true);
    info->hide();
    info_label = new QLabel(&window);
    info_label->setObjectName(QStringLiteral("lbl_Info_File"));
    info_label->setFrameStyle(QFrame::Box | QFrame::Plain);
    info_label->hide();
    window.resize(800, 600);

    ui::SourceBrowserWidgets bw;
    bw.window = &window;
    bw.drive = drive;
    bw.folder = folder;
    bw.pattern = pattern;
    bw.files = files;
    bw.panel2 = panel2;
    bw.panel3 = panel3;
    bw.info = info;
    bw.info_label = info_label;
    ui::SourceBrowserHooks hooks;
    hooks.make_add_dir_str = [this] { ++add_dir_builds; };
    hooks.yield = [] { QCoreApplication::processEvents(); };
    browser = std::make_unique<ui::SourceBrowser>(state, bw, hooks, reporter, shell);

    ui::DestinationRowWidgets dw;
    dw.window = &window;
    dw.dir_to = dir_to;
    dw.copy_dir = copy_dir;
    dw.open = open;
    dw.select = select;
    dw.folder = folder;
    destination = std::make_unique<ui::DestinationRow>(state, dw, *browser, reporter, shell);
  }

  void Show() {
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
  }

  QWidget window;
  std::array<QPushButton*, 2> copy_dir{};
  QPushButton* open;
  QPushButton* select;
  QComboBox* dir_to;
  ui::DriveList* drive;
  QComboBox* pattern;
  ui::FolderList* folder;
  ui::FileList* files;
  QLabel* panel2;
  QLabel* panel3;
  QPlainTextEdit* info;
  QLabel* info_label;
  RecordingShell shell;
  RecordingReporter reporter;
  int add_dir_builds = 0;
  std::unique_ptr<ui::SourceBrowser> browser;
  std::unique_ptr<ui::DestinationRow> destination;
};

/// A fresh state as start-up leaves it without a settings file.
inline ProgramState StartState() {
  ProgramState state;
  InitValues(state);
  return state;
}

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

/// A drop of local paths from a file manager, sent to the list's viewport as a real drop.
inline void DropPaths(QAbstractScrollArea* list, const QStringList& paths) {
  QMimeData mime;
  QList<QUrl> urls;
  for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
  mime.setUrls(urls);
  QWidget* target = list->viewport();
  const QPointF at(10, 10);
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &drop);
}

/// Root passes permission bits by; the test program runs again without the override
/// capabilities so that an unreadable folder is unreadable. Call first in main.
inline void RunWithoutDacOverride(int argc, char** argv) {
  if (geteuid() != 0 || qEnvironmentVariableIsSet("SORVEL_NO_DAC")) return;
  if (access("/usr/bin/setpriv", X_OK) != 0) return;
  char self[4096] = {};
  if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return;
  qputenv("SORVEL_NO_DAC", "1");
  std::vector<char*> args = {const_cast<char*>("/usr/bin/setpriv"),
                             const_cast<char*>("--bounding-set=-dac_override,-dac_read_search"),
                             const_cast<char*>("--inh-caps=-all"), self};
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  execv(args[0], args.data());
}

/// True when mode bits stop this process (not root, or root without the override capabilities).
inline bool PermissionBitsCount(const QString& closed_folder) {
  return access(QFile::encodeName(closed_folder).constData(), R_OK) != 0;
}

}  // namespace sorvel::test
