#include "ui/source_browser.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <future>

#include "core/failure.h"
#include "desktop/qt_text.h"
#include "desktop/shell.h"
#include "desktop/volumes.h"
#include "engine/file_info_text.h"
#include "engine/history.h"
#include "listing/browsing.h"
#include "system/path.h"
#include "ui/drive_list.h"
#include "ui/file_list.h"
#include "ui/folder_list.h"
#include "ui/history_box.h"
#include "ui/status_texts.h"

namespace sorvel::ui {

using platform::FromQ;
using platform::FromQPath;
using platform::ToQ;

namespace {

// The saved folder's first answer is waited for this long at start; later answers are polled.
constexpr std::chrono::milliseconds kSavedFolderWait{200};
constexpr std::chrono::milliseconds kLateAnswerPoll{200};

// The pop-up is wider than its measuring label by 240 twips (a sixth of an inch).
int PopupExtraWidth(const QWidget* w) { return qRound(240.0 * w->logicalDpiX() / 1440.0); }

}  // namespace

SourceBrowser::SourceBrowser(ProgramState& state, const SourceBrowserWidgets& widgets,
                             const SourceBrowserHooks& hooks, ErrorReporter& reporter,
                             platform::Shell& shell, const platform::Browsing& browsing,
                             const platform::Volumes& volumes, QObject* parent)
    : QObject(parent), state_(state), w_(widgets), hooks_(hooks), reporter_(reporter),
      shell_(shell), browsing_(browsing), volumes_(volumes) {
  // The lists start together on the folder list's folder, as the window first shows them.
  {
    const QSignalBlocker quiet(w_.drive);
    w_.drive->setDrive(w_.folder->path());
  }
  try {
    w_.files->setFolder(w_.folder->path());
  } catch (...) {
    // An unreadable start folder leaves the file list empty until the first move.
  }
  // The pop-up is sized to its text: it never scrolls and never wraps.
  w_.info->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  w_.info->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  w_.info->setLineWrapMode(QPlainTextEdit::NoWrap);
  w_.files->SetYield([this] { Yield(); });
  w_.folder->SetYield([this] { Yield(); });
  w_.folder->SetDropEnabled(true);
  w_.files->SetDropEnabled(true);
  ConnectSignals();
}

void SourceBrowser::ConnectSignals() {
  connect(w_.drive, &DriveList::driveChanged, this, [this] { DriveChange(); });
  connect(w_.folder, &FolderList::pathChanged, this, [this] { FolderChange(); });
  connect(w_.folder, &FolderList::folderOpened, this, [this](const QString& p) { FolderOpened(p); });
  connect(w_.folder, &FolderList::filesDropped, this, [this](const QStringList& p) { FilesDropped(p); });
  connect(w_.pattern, &QComboBox::editTextChanged, this, [this] { PatternChange(); });
  connect(w_.pattern, &QComboBox::textActivated, this, [this] { PatternChange(); });
  OnFocusOut(w_.pattern, [this] { PatternLostFocus(); });
  connect(w_.files, &FileList::selectionChangedByAnyone, this, [this] { CaptureSelection(); });
  connect(w_.files, &FileList::itemDoubleClicked, this, [this] { OpenCurrentFile(); });
  connect(w_.files, &FileList::keyDown, this,
          [this](int key, Qt::KeyboardModifiers m) { KeyDown(key, m); });
  connect(w_.files, &FileList::mouseDown, this,
          [this](Qt::MouseButton b, Qt::KeyboardModifiers, const QPoint& p) { MouseDown(b, p); });
  connect(w_.files, &FileList::mouseUp, this, [this] { MouseUp(); });
  connect(w_.files, &FileList::filesDropped, this, [this](const QStringList& p) { FilesDropped(p); });
  // A reload clears the selection without a change; the capture follows what is shown.
  connect(w_.files, &FileList::reloaded, this, [this] { state_.va_ary_Files.assign(1, {}); });
  // The counts shown at start were of the folder's own files.
  connect(w_.files, &FileList::waitingTreeListed, this, [this] { ShowFileCount(); });
}

void SourceBrowser::Yield() {
  if (hooks_.yield) hooks_.yield();
}

void SourceBrowser::MoveToPath(const std::u16string& path) {
  try {
    const std::u16string candidate = path.empty() ? u"/" : path + u"/";
    // A folder on a mount that does not answer (a dead NFS or FUSE server) must not hold up the
    // window: it is waited for a moment, then the lists stay where they start and move there
    // once it answers, unless they have been moved or locked meanwhile.
    std::shared_future<bool> holds = browsing_.HoldsPlainFileAside(candidate);
    if (holds.wait_for(kSavedFolderWait) == std::future_status::ready) {
      if (holds.get()) MoveListsTo(candidate);
      return;
    }
    auto* poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, [this, poll, holds, candidate, start = w_.folder->path()] {
      if (holds.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
      poll->deleteLater();
      try {
        if (holds.get() && w_.folder->path() == start && w_.folder->isEnabled()) MoveListsTo(candidate);
      } catch (...) {
        // As at start, a saved folder that cannot be reached leaves the lists where they are.
      }
    });
    poll->start(kLateAnswerPoll);
  } catch (...) {
    // A saved folder that cannot be reached leaves the lists where they start.
  }
}

void SourceBrowser::MoveListsTo(const std::u16string& candidate) {
  w_.drive->setDrive(QDir::cleanPath(ToQ(candidate)));
  w_.folder->setPath(ToQ(candidate));
}

void SourceBrowser::GoTo(const QString& path) {
  if (path.isEmpty()) ThrowErrno(ENOENT, msg::kNoFolderGiven);
  w_.drive->setDrive(QDir::cleanPath(QDir(QDir::currentPath()).absoluteFilePath(path)));
  w_.folder->setPath(path);
}

void SourceBrowser::OpenPaths(const QStringList& paths) {
  QStringList dropped = paths;
  if (!dropped.isEmpty() && QFileInfo(dropped.front()).isDir()) {
    const QString folder = dropped.takeFirst();
    Trap(reporter_, u"Sorvel.CommandLine", [&] { GoTo(folder); });
  }
  if (!dropped.isEmpty()) FilesDropped(dropped);
}

void SourceBrowser::RefreshFileList() { w_.files->Refresh(); }

void SourceBrowser::SetIncludeSubFolders(bool on) {
  Trap(reporter_, u"frm_Main.mnu_Option_SubFolders_Click", [&] {
    w_.files->setIncludeSubFolders(on);
    ShowFileCount();
  });
}

void SourceBrowser::DriveChange() {
  Trap(reporter_, u"frm_Main.drv_Drive_01_Change", [&] {
    try {
      const QString root = w_.drive->drive();
      volumes_.CheckVolumeReady(root);
      w_.folder->setPath(root);
      ShowFileCount();
    } catch (...) {
      // Back to the volume of the folder shown, without moving the folder list again.
      const QSignalBlocker quiet(w_.drive);
      w_.drive->setDrive(w_.folder->path());
      throw;
    }
  });
}

void SourceBrowser::FolderChange() {
  Trap(reporter_, u"frm_Main.dir_Dir_01_Change", [&] {
    try {
      state_.va_str_Path = FromQPath(w_.folder->path());
      w_.files->setFolder(w_.folder->path());
      if (hooks_.make_add_dir_str) hooks_.make_add_dir_str();
      ShowFileCount();
    } catch (...) {
      const QString back = w_.files->folder();
      if (!back.isEmpty() && back != w_.folder->path()) {
        try {
          w_.folder->setPath(back);
        } catch (...) {
          // The old folder has gone too; the first failure is the one to report.
        }
      }
      throw;
    }
  });
}

void SourceBrowser::FolderOpened(const QString& path) {
  Trap(reporter_, u"frm_Main.dir_Dir_01_DblClick", [&] {
    try {
      w_.folder->setPath(path);
    } catch (...) {
      // The list stays on its folder; it shows that folder again, without the one that failed.
      w_.folder->ShowCurrent();
      throw;
    }
  });
}

void SourceBrowser::PatternChange() {
  Trap(reporter_, u"frm_Main.cmb_File_01_Change", [&] {
    w_.files->setPattern(w_.pattern->currentText());
  });
}

void SourceBrowser::PatternLostFocus() {
  Trap(reporter_, u"frm_Main.cmb_File_01_LostFocus", [&] {
    const std::u16string text = FromQ(w_.pattern->currentText());
    if (AddHistoryList(state_.va_ary_FilePattern, text, true)) {
      FillHistoryBox(w_.pattern, state_.va_ary_FilePattern.Span(), ToQ(text));
    }
  });
}

void SourceBrowser::CaptureSelection() {
  Trap(reporter_, u"frm_Main.fil_File_01_Click", [&] {
    const quint64 mine = ++capture_serial_;
    const quint64 list = w_.files->generation();
    const std::vector<std::pair<int, int>> runs = w_.files->SelectedRuns();
    std::size_t selected = 0;
    for (const auto& [first, last] : runs) selected += static_cast<std::size_t>(last - first + 1);
    std::vector<std::u16string> captured;
    captured.reserve(selected + 1);
    captured.emplace_back();
    int walked = 0;
    for (const auto& [first, last] : runs) {
      for (int row = first; row <= last; ++row) {
        captured.emplace_back(w_.files->NameRef(row));
        if (++walked % kYieldEvery == 0) {
          Yield();
          if (capture_serial_ != mine || w_.files->generation() != list) return;
        }
      }
    }
    state_.va_ary_Files = std::move(captured);
    ShowFileCount();
  });
}

void SourceBrowser::ShowFileCount() {
  Trap(reporter_, u"frm_Main.ShowFileCount", [&] {
    w_.panel2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    w_.panel3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const quint64 mine = ++count_serial_;
    const quint64 list = w_.files->generation();
    std::int32_t selected = 0;
    std::int32_t longest = 0;
    int walked = 0;
    for (const auto& [first, last] : w_.files->SelectedRuns()) {
      for (int row = first; row <= last; ++row) {
        ++selected;
        longest = std::max(longest, static_cast<std::int32_t>(w_.files->NameRef(row).size()));
        if (++walked % kYieldEvery == 0) {
          Yield();
          if (count_serial_ != mine || w_.files->generation() != list) return;
        }
      }
    }
    if (w_.panel1 != nullptr) {
      // Only a listing of the folders below can miss some: the user learns which. The panel is
      // cleared only of this notice, so whatever else it shows stays.
      const QStringList& unread = w_.files->unreadFolders();
      const QString notice = QStringLiteral("読めないフォルダ : ");
      if (!unread.isEmpty()) {
        w_.panel1->setText(notice + QString::number(unread.size()));
        w_.panel1->setToolTip(unread.join(u'\n'));
      } else if (w_.panel1->text().startsWith(notice)) {
        w_.panel1->clear();
        w_.panel1->setToolTip(QString());
      }
    }
    w_.panel2->setText(ToQ(MaxStringsText(longest)));
    w_.panel3->setText(ToQ(FilesText(selected, w_.files->count())));
  });
}

void SourceBrowser::OpenCurrentFile() {
  Trap(reporter_, u"frm_Main.fil_File_01_DblClick", [&] {
    const QString name = w_.files->currentName();
    if (name.isEmpty()) return;
    const std::u16string path = FilePathIn(FromQPath(w_.files->folder()), FromQ(name), platform::PathSeparator().front());
    if (browsing_.IsPlainFile(path)) shell_.Open(ToQ(path));
  });
}

void SourceBrowser::KeyDown(int key, Qt::KeyboardModifiers modifiers) {
  Trap(reporter_, u"frm_Main.fil_File_01_KeyDown", [&] {
    if (key == Qt::Key_A && (modifiers & ~Qt::KeypadModifier) == Qt::ControlModifier) {
      Yield();
      w_.files->SelectAllItems();
    }
    ShowFileCount();
  });
}

void SourceBrowser::MouseDown(Qt::MouseButton button, const QPoint& pos) {
  if (button != Qt::RightButton) return;
  Trap(reporter_, u"frm_Main.fil_File_01_MouseDown", [&] {
    try {
      ShowInfoPopup(pos);
    } catch (...) {
      w_.info->hide();
      throw;
    }
  });
}

void SourceBrowser::ShowInfoPopup(const QPoint& pos) {
  const QString name = w_.files->currentName();
  // No current item (an empty list): there is nothing to describe.
  if (name.isEmpty()) return;
  const std::u16string path = FilePathIn(FromQPath(w_.files->folder()), FromQ(name), platform::PathSeparator().front());
  const platform::FileFacts facts = browsing_.ReadFileFacts(path);
  QString text = platform::ToDisplayQ(FileInfoText(path, FromQ(name), facts.size, facts.attr));
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

  w_.info->setPlainText(text);
  w_.info_label->setText(text);
  w_.info->setFont(w_.info_label->font());
  w_.info_label->adjustSize();
  const int height = w_.info_label->height();
  const int width = w_.info_label->width() + PopupExtraWidth(w_.window);

  QWidget* host = w_.info->parentWidget() != nullptr ? w_.info->parentWidget() : w_.window;
  const QWidget* from = w_.files->viewport();
  const QPoint at = host->isAncestorOf(from) ? from->mapTo(host, pos)
                                             : host->mapFromGlobal(from->mapToGlobal(pos));
  const PopupPlace place = PlacePopup(at.x(), at.y(), width, height);
  w_.info->setGeometry(place.left, place.top, width, height);
  w_.info->raise();
  w_.info->show();
}

void SourceBrowser::MouseUp() {
  Trap(reporter_, u"frm_Main.fil_File_01_MouseUp", [&] { w_.info->hide(); });
}

void SourceBrowser::FilesDropped(const QStringList& paths) {
  Trap(reporter_, u"frm_Main.fil_File_01_OLEDragDrop", [&] {
    if (!paths.isEmpty() && browsing_.IsPlainFile(FromQ(paths.front()))) {
      const QString target = QFileInfo(paths.front()).absolutePath();
      GoTo(target);
      // The folder change moved back and reported why: the names belong to no list shown.
      if (w_.files->folder() != QDir::cleanPath(target)) return;
    }
    QStringList names;
    // A list of the folders below names a dropped file there by its path below the list's folder,
    // in the system's form as the list shows it.
    QString below;
    if (w_.files->includeSubFolders()) {
      below = w_.files->folder();
      if (!below.endsWith(u'/')) below += u'/';
    }
    for (int i = 0; i < paths.size(); ++i) {
      const QString found = ToQ(platform::FoundFileName(FromQ(paths[i])));
      const QString path = QDir::cleanPath(paths[i]);
      names << (!found.isEmpty() && !below.isEmpty() && path.startsWith(below) ? QDir::toNativeSeparators(path.mid(below.size())) : found);
      if ((i + 1) % kYieldEvery == 0) Yield();
    }
    names.removeAll(QString());
    w_.files->SelectNames(names);
    ShowFileCount();
  });
}

}  // namespace sorvel::ui
