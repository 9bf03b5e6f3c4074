#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QTableWidget>

#include "core/failure.h"
#include "platform/file_system.h"
#include "platform/qt/app_info.h"
#include "platform/qt/qt_text.h"
#include "ui/app_context.h"
#include "ui/copy_host.h"
#include "ui/destination_row.h"
#include "ui/folder_list.h"
#include "ui/history_box.h"
#include "ui/key_filters.h"
#include "ui/file_list.h"
#include "ui/source_browser.h"

namespace sorvel::ui {

namespace {
constexpr int kStartWidth = 9600;
constexpr int kStartHeight = 7200;
}  // namespace

MainWindow::MainWindow(ProgramState& state, AppContext& context)
    : state_(state), context_(context), file_system_(std::make_unique<platform::PosixFileSystem>()) {
  setObjectName(QStringLiteral("frm_Main"));
  CreateControls();
  CreateMenus();
  CreateParts();
  ConnectSignals();
  Load();
}

MainWindow::~MainWindow() = default;

void MainWindow::CreateParts() {
  const SourceBrowserWidgets source{.window = this,
                                    .drive = c_.drv_Drive_01,
                                    .folder = c_.dir_Dir_01,
                                    .pattern = c_.cmb_File_01,
                                    .files = c_.fil_File_01,
                                    .panel2 = c_.bar_StatusBar_01_Panel[1],
                                    .panel3 = c_.bar_StatusBar_01_Panel[2],
                                    .info = c_.txt_Info_File,
                                    .info_label = c_.lbl_Info_File};
  const SourceBrowserHooks hooks{.make_add_dir_str = [this] { MakeAddDirStr(); },
                                 .yield = [] { QCoreApplication::processEvents(); }};
  browser_ = new SourceBrowser(state_, source, hooks, context_.Reporter(), context_.shell(), this);

  const DestinationRowWidgets row{.window = this,
                                  .dir_to = c_.cmb_DirTo,
                                  .copy_dir = c_.cmd_CopyDir,
                                  .open = c_.cmd_DirTo_Open,
                                  .select = c_.cmd_DirTo_Select,
                                  .folder = c_.dir_Dir_01};
  destination_ = new DestinationRow(state_, row, *browser_, context_.Reporter(), context_.shell(), this);

  copy_host_ = std::make_unique<WindowCopyHost>(state_, *this, c_, *browser_, *destination_,
                                                context_.Reporter(),
                                                platform::ToQ(state_.help_file_path));
}

void MainWindow::ConnectSignals() {
  for (NamingBox which : {NamingBox::kDirSep, NamingBox::kAddHead, NamingBox::kAddFoot}) {
    QComboBox* box = Box(which);
    connect(box, &QComboBox::editTextChanged, this, [this, which] { NamingBoxChange(which); });
    connect(box, &QComboBox::activated, this, [this, which] { NamingBoxChange(which); });
    InstallNameCharFilter(box, &state_.va_str_NgChar);
    OnFocusOut(box, [this, which] { NamingBoxLostFocus(which); });
  }
  for (QLineEdit* number : {c_.txt_DirName_Head, c_.txt_DirName_Foot, c_.txt_FileNameLength}) {
    connect(number, &QLineEdit::textChanged, this, [this] { NumberBoxChange(); });
    InstallDigitFilter(number);
  }
  for (QRadioButton* option : c_.opt_AddPosition) {
    // The copy run reads the position when it starts; a click only arms the trap.
    connect(option, &QRadioButton::clicked, this, [] {});
  }
  connect(c_.cmd_Start, &QPushButton::clicked, this, [this] { StartClick(); });
  connect(c_.cmd_Stop, &QPushButton::clicked, this, [this] { StopClick(); });

  for (int i = 0; i < static_cast<int>(c_.cmd_grd_FileChg.size()); ++i) {
    connect(c_.cmd_grd_FileChg[static_cast<std::size_t>(i)], &QPushButton::clicked, this,
            [this, i] { FileChgCommand(i); });
  }
  connect(c_.grd_MSFlex_FileChg, &QTableWidget::currentCellChanged, this,
          [this] { GridRowColChange(); });
  // The after box refuses the name characters; the before box takes anything.
  InstallNameCharFilter(c_.txt_grd_After, &state_.va_str_NgChar);

  connect(c_.mnu_File_Exit, &QAction::triggered, this, [this] { ExitClick(); });
  for (const auto& [size, item] : c_.mnu_FontSize_Size) {
    connect(item, &QAction::triggered, this, [this, n = size] { FontSizeClick(n); });
  }
  connect(c_.mnu_Help_Help, &QAction::triggered, this, [this] { HelpClick(); });
  connect(c_.mnu_Help_Version, &QAction::triggered, this, [this] { VersionClick(); });

  // The desktop session ending closes the window like the close box; a quit from elsewhere
  // still writes the settings.
  connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { close(); });
  connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { Unload(); });
}

namespace {

// Load's fill of one history box from slots lo..hi.
enum class LoadFill { kStoredAfter, kFirstEntry, kStoredFirst };

void FillAtLoad(QComboBox* box, std::span<const std::u16string> entries, LoadFill rule,
                const std::u16string& stored) {
  {
    const QSignalBlocker quiet(box);
    box->clear();
    box->clearEditText();
  }
  if (rule == LoadFill::kStoredFirst) box->setEditText(platform::ToQ(stored));
  for (const auto& slot : entries) {
    if (slot.empty()) continue;
    {
      // Adding an item must leave the edit field's text alone.
      const QSignalBlocker quiet(box);
      const QString text = box->currentText();
      box->addItem(platform::ToQ(slot));
      box->setCurrentIndex(-1);
      box->setEditText(text);
    }
    if (rule != LoadFill::kStoredAfter && box->currentText().isEmpty()) {
      box->setEditText(platform::ToQ(slot));
    }
  }
  if (rule == LoadFill::kStoredAfter && !stored.empty()) box->setEditText(platform::ToQ(stored));
}

}  // namespace

void MainWindow::FillHistoriesAtLoad() {
  // The clearing raises no change handling, so the stored texts taken here are those it leaves.
  FillAtLoad(c_.cmb_DirSep, state_.va_ary_DirSep.Span(), LoadFill::kStoredAfter,
             std::u16string(state_.va_str_DirSep));
  FillAtLoad(c_.cmb_AddHead, state_.va_ary_AddHead.Span(), LoadFill::kStoredAfter,
             std::u16string(state_.va_str_AddHead));
  FillAtLoad(c_.cmb_AddFoot, state_.va_ary_AddFoot.Span(), LoadFill::kStoredAfter,
             std::u16string(state_.va_str_AddFoot));
  FillAtLoad(c_.cmb_File_01, state_.va_ary_FilePattern.Span(), LoadFill::kFirstEntry, {});
  FillAtLoad(c_.cmb_DirTo, state_.va_ary_DirTo.Span(), LoadFill::kStoredFirst,
             std::u16string(state_.va_str_DirTo));
}

void MainWindow::Load() {
  const bool ok = Trap(context_.Reporter(), u"frm_Main.Load", [&] {
    // 1-5.
    setWindowTitle(platform::ApplicationInfo().product_name);
    state_.va_int_Stop = kFalse;
    for (QWidget* target : {static_cast<QWidget*>(c_.dir_Dir_01), static_cast<QWidget*>(c_.fil_File_01)}) {
      target->setAcceptDrops(true);
    }
    c_.cmd_Stop->hide();
    // 6.
    FillHistoriesAtLoad();
    // 7.
    ShowFileChgGrid();
    c_.grd_MSFlex_FileChg->setCurrentCell(-1, -1);
    // 8.
    c_.opt_AddPosition[0]->setChecked(true);
    // 9: the outer size, border and title bar included; whole-number division in twips.
    winId();
    const QSize decoration = frameGeometry().size() - geometry().size();
    resize(twips_.ToPxX(kStartWidth) - decoration.width(),
           twips_.ToPxY(kStartHeight) - decoration.height());
    if (const QScreen* screen = this->screen()) {
      const int screen_w = twips_.FromPxX(screen->geometry().width());
      const int screen_h = twips_.FromPxY(screen->geometry().height());
      move(screen->geometry().left() + twips_.ToPxX((screen_w - kStartWidth) / 2),
           screen->geometry().top() + twips_.ToPxY((screen_h - kStartHeight) / 2));
    }
  });
  if (!ok) return;
  // 10: errors ignored.
  try {
    browser_->MoveToPath(state_.va_str_Path);
  } catch (...) {
  }
  // 11.
  if (!Trap(context_.Reporter(), u"frm_Main.Load", [&] {
        state_.va_str_Path = platform::FromQ(c_.dir_Dir_01->path());
        MakeAddDirStr();
      })) {
    return;
  }
  // 12.
  CheckFontSizeItem(font().pointSize());
}

void MainWindow::OpenPaths(const QStringList& paths) { browser_->OpenPaths(paths); }

void MainWindow::ExitClick() {
  Trap(context_.Reporter(), u"frm_Main.mnu_File_Exit_Click", [&] { close(); });
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (copy_running_) {
    // The run finishes the file it is copying, then leaves its loop without touching a widget.
    state_.va_int_Stop = kTrue;
    copy_host_->WindowClosed();
  }
  Unload();
  event->accept();
}

void MainWindow::Unload() {
  if (unloaded_) return;
  unloaded_ = true;
  Trap(context_.Reporter(), u"frm_Main.Unload", [&] { context_.SaveIni(state_); });
}

}  // namespace sorvel::ui
