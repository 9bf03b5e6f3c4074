/*
 * Builds the main window from its controls and menus, then hands groups of those controls to parts
 * that each drive one area, such as naming, the source browser, the layout or the copy run. The
 * parts share one program state and reach each other through references or through callbacks that
 * pass by the window. Construction ends with a load that puts saved state into the controls, sizes
 * and centres the window and opens the saved folder. Closing or quitting tells the copy run that
 * the window is gone and saves the settings once.
 */
#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableWidget>

#include "core/failure.h"
#include "desktop/app_info.h"
#include "desktop/qt_text.h"
#include "ui/copy_run_part.h"
#include "ui/destination_row.h"
#include "ui/drive_list.h"
#include "ui/file_list.h"
#include "ui/folder_list.h"
#include "ui/font_size.h"
#include "ui/help_version.h"
#include "ui/naming_inputs.h"
#include "ui/option_menu.h"
#include "ui/replace_grid.h"
#include "ui/run_notice.h"
#include "ui/source_browser.h"
#include "ui/tool_menu.h"
#include "ui/up_down.h"
#include "ui/window_layout.h"

namespace sorvel::ui {

namespace {
// Outer start size in twips: at 96 dpi 9600 by 7200 comes to 640 by 480 pixels.
constexpr int kStartWidth = 9600;
constexpr int kStartHeight = 7200;
}  // namespace

MainWindow::MainWindow(ProgramState& state, const WindowServices& services)
    : state_(state), reporter_(services.reporter), shell_(services.shell),
      file_system_(services.file_system), settings_(services.settings), browsing_(services.browsing),
      volumes_(services.volumes), run_records_(services.run_records), notifier_(services.notifier) {
  setObjectName(QStringLiteral("frm_Main"));
  // The order matters: the parts take pointers to the controls and menu items, and the load calls
  // the parts.
  CreateControls();
  CreateMenus();
  CreateParts();
  ConnectSignals();
  Load();
}

MainWindow::~MainWindow() = default;

// Parts are made in the order they need each other: the grid takes the naming part and the
// destination row the browser, both by reference. Callbacks capture the window instead and look
// the part up when called, so they may name one made later, as the run's ended callback does with
// notice_.
void MainWindow::CreateParts() {
  const NamingInputsWidgets naming{.org_dir_str = c_.txt_OrgDirStr,
                                   .add_dir_str = c_.txt_AddDirStr,
                                   .dir_sep = c_.cmb_DirSep,
                                   .add_head = c_.cmb_AddHead,
                                   .add_foot = c_.cmb_AddFoot,
                                   .head_count = c_.txt_DirName_Head,
                                   .foot_count = c_.txt_DirName_Foot,
                                   .max_length = c_.txt_FileNameLength};
  naming_ = new NamingInputs(state_, naming, reporter_, this);

  const ReplaceGridWidgets grid{.grid = c_.grd_MSFlex_FileChg,
                                .before = c_.txt_grd_Befor,
                                .after = c_.txt_grd_After,
                                .number = c_.txt_grd_Number,
                                .commands = c_.cmd_grd_FileChg};
  grid_ = new ReplaceGrid(state_, grid, *naming_, reporter_, twips_, this);

  const SourceBrowserWidgets source{.window = this,
                                    .drive = c_.drv_Drive_01,
                                    .folder = c_.dir_Dir_01,
                                    .pattern = c_.cmb_File_01,
                                    .files = c_.fil_File_01,
                                    .panel2 = c_.bar_StatusBar_01_Panel[1],
                                    .panel3 = c_.bar_StatusBar_01_Panel[2],
                                    .info = c_.txt_Info_File,
                                    .info_label = c_.lbl_Info_File,
                                    .panel1 = c_.bar_StatusBar_01_Panel[0]};
  // The yield runs pending events in the middle of the browser's work, so clicks and repaints can
  // be handled before the call returns.
  const SourceBrowserHooks hooks{.make_add_dir_str = [this] { naming_->MakeAddDirStr(); },
                                 .yield = [] { QCoreApplication::processEvents(); }};
  browser_ = new SourceBrowser(state_, source, hooks, reporter_, shell_, browsing_, volumes_, this);

  const DestinationRowWidgets row{.window = this,
                                  .dir_to = c_.cmb_DirTo,
                                  .copy_dir = c_.cmd_CopyDir,
                                  .open = c_.cmd_DirTo_Open,
                                  .select = c_.cmd_DirTo_Select,
                                  .folder = c_.dir_Dir_01};
  destination_ = new DestinationRow(state_, row, *browser_, reporter_, shell_, browsing_, this);

  const WindowLayoutWidgets layout{.window = this,
                                   .status_bar = c_.bar_StatusBar_01,
                                   .panels = c_.bar_StatusBar_01_Panel,
                                   .fra_Main = c_.pic_fra_Main,
                                   .fra_Command = c_.pic_fra_Command,
                                   .org_dir_str = c_.txt_OrgDirStr,
                                   .add_dir_str = c_.txt_AddDirStr,
                                   .fra_FileChg = c_.pic_fra_FileChg,
                                   .fra_FileChg_Sub = c_.pic_fra_FileChg_Sub,
                                   .grid = c_.grd_MSFlex_FileChg,
                                   .fra_DirTo = c_.pic_fra_DirTo,
                                   .dir_to = c_.cmb_DirTo,
                                   .fra_Select = c_.pic_fra_Select,
                                   .fra_File = c_.pic_fra_File,
                                   .drive = c_.drv_Drive_01,
                                   .folder = c_.dir_Dir_01,
                                   .pattern = c_.cmb_File_01,
                                   .files = c_.fil_File_01};
  layout_ = new WindowLayout(layout, reporter_, twips_, this);

  font_size_ = new FontSize(FontSizeWidgets{.window = this, .items = c_.mnu_FontSize_Size}, this);

  const HelpVersionWidgets help{
      .window = this, .help = c_.mnu_Help_Help, .version = c_.mnu_Help_Version};
  help_ = new HelpVersion(state_, help, reporter_, shell_, this);

  const CopyRunWidgets run{
      .window = this,
      .start = c_.cmd_Start,
      .stop = c_.cmd_Stop,
      .bar = c_.bar_ProgressBar_01,
      .panel1 = c_.bar_StatusBar_01_Panel[0],
      .dir_to = c_.cmb_DirTo,
      .select = c_.cmd_DirTo_Select,
      .inputs = {c_.cmb_DirSep,         c_.txt_DirName_Head,   c_.updn_DirName_Head,   c_.txt_DirName_Foot,
                 c_.updn_DirName_Foot,  c_.txt_FileNameLength, c_.updn_FileNameLength, c_.cmb_AddHead,
                 c_.cmb_AddFoot,        c_.opt_AddPosition[0], c_.opt_AddPosition[1],  c_.cmd_grd_FileChg[0],
                 c_.cmd_grd_FileChg[1], c_.cmd_grd_FileChg[2], c_.cmd_grd_FileChg[3],  c_.cmd_grd_FileChg[4],
                 c_.cmd_CopyDir[0],     c_.cmd_CopyDir[1],     c_.cmd_DirTo_Open,      c_.cmd_DirTo_Select,
                 c_.cmb_DirTo,          c_.drv_Drive_01,       c_.dir_Dir_01,          c_.cmb_File_01,
                 c_.fil_File_01},
      .commands = RunLockedCommands()};
  const CopyRunParts run_parts{.browser = browser_,
                               .destination = destination_,
                               .naming = [this] { return NamingSettingsOfControls(); },
                               .taskbar = &notifier_,
                               .ended = [this](const EndedRun& ended) { notice_->RunEnded(ended); }};
  copy_run_ = new CopyRunPart(state_, run, run_parts, reporter_, shell_, file_system_, run_records_,
                              platform::ToQ(state_.help_file_path), this);

  const ToolMenuWidgets tools{.window = this,
                              .preview = c_.mnu_Tool_Preview,
                              .undo = c_.mnu_Tool_Undo};
  tools_ = new ToolMenu(state_, tools, [this] { return copy_run_->TakeRequest(); }, reporter_, shell_, file_system_,
                        run_records_, platform::ToQ(state_.help_file_path), this);
  connect(copy_run_, &CopyRunPart::RunEnded, tools_, [this] { tools_->RunEnded(); });
  // Busy covers an open modal dialog as well as a run. The undo goes through the tool menu, so it
  // asks the same question as the menu's own undo.
  const RunNoticeHooks notice{
      .busy = [this] { return copy_run_->running() || QApplication::activeModalWidget() != nullptr; },
      .undo = [this](const std::string& log_path) { tools_->UndoRun(log_path); }};
  notice_ = new RunNotice(state_, this, notifier_, shell_, notice, this);

  OptionEffects effects;
  // The file list shows the files of the folders below too, or no longer.
  effects["mnu_Option_SubFolders"] = [this](bool on) { browser_->SetIncludeSubFolders(on); };
  // Turned off, the panel is empty again, as the window has it without the option.
  effects["mnu_Tool_Summary"] = [this](bool on) {
    if (!on) c_.bar_StatusBar_01_Panel[0]->clear();
  };
  options_ = new OptionMenu(state_, c_.option_items, std::move(effects), reporter_, this);
}

// The list is a snapshot taken while copy_run_ is being made, after CreateMenus(), so an item
// added to either menu later wouldn't be in it. The menu's own action is included along with its
// items, and separators are left out.
std::vector<QAction*> MainWindow::RunLockedCommands() const {
  // The tools and the options all read or change what a run uses; FontSize, Help and the close
  // do not.
  std::vector<QAction*> commands;
  for (QMenu* menu : {c_.mnu_Tool, c_.mnu_Option}) {
    commands.push_back(menu->menuAction());
    for (QAction* item : menu->actions()) {
      if (!item->isSeparator()) commands.push_back(item);
    }
  }
  return commands;
}

bool MainWindow::copy_running() const { return copy_run_->running(); }

// The position comes from the first radio button: checked means before. Load() checks it, so that
// is the starting choice.
NamingSettings MainWindow::NamingSettingsOfControls() const {
  NamingSettings naming = naming_->Inputs();
  naming.add_before = c_.opt_AddPosition[0]->isChecked();
  return naming;
}

void MainWindow::ConnectSignals() {
  // Each part connects the controls it drives; what is left here is the window's own.
  connect(c_.mnu_File_Exit, &QAction::triggered, this, [this] { ExitClick(); });

  // The desktop session ending closes the window like the close box; a quit from elsewhere
  // still writes the settings.
  connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { close(); });
  connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { Unload(); });
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  // F10 moves to the menu bar as a press and release of Alt does, the way the design's system
  // has it: the menu bar's own key navigation then takes the arrows and Enter.
  if (event->key() != Qt::Key_F10 || event->modifiers() != Qt::NoModifier) {
    QMainWindow::keyPressEvent(event);
    return;
  }
  // sendEvent() delivers before it returns and takes no ownership, so both events can live on the
  // stack. They go to the focused widget, where a real Alt would arrive, or to the window when
  // nothing has the focus.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
  QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : this;
  QCoreApplication::sendEvent(target, &press);
  QCoreApplication::sendEvent(target, &release);
}

namespace {

// Load's fill of one history box from slots lo..hi.
enum class LoadFill { kStoredAfter, kFirstEntry, kStoredFirst };

// Empty slots are skipped and the rule picks the text shown. With kStoredAfter it is the stored
// text, or nothing if that is empty; with kFirstEntry the first filled slot; with kStoredFirst the
// stored text, falling back to the first filled slot. Slots "", "*.txt", "*.jpg" under kFirstEntry
// give two items and the text "*.txt". The chosen text is set with signals on, so change handling
// sees it but not the steps between.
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
      // QComboBox makes the first item added to an empty box current and copies it into the edit
      // field; taking the text first and clearing the index undoes that.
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

// Each stored text is passed as a copy, so change handling raised by the fill can't alter it
// midway.
void MainWindow::FillHistoriesAtLoad() {
  // The clearing raises no change handling, so the stored texts taken here are those it leaves.
  FillAtLoad(c_.cmb_DirSep, state_.va_ary_DirSep.Span(), LoadFill::kStoredAfter,
             std::u16string(state_.va_str_DirSep));
  FillAtLoad(c_.cmb_AddHead, state_.va_ary_AddHead.Span(), LoadFill::kStoredAfter,
             std::u16string(state_.va_str_AddHead));
  FillAtLoad(c_.cmb_AddFoot, state_.va_ary_AddFoot.Span(), LoadFill::kStoredAfter,
             std::u16string(state_.va_str_AddFoot));
  // The stored text is left empty because kFirstEntry doesn't read it.
  FillAtLoad(c_.cmb_File_01, state_.va_ary_FilePattern.Span(), LoadFill::kFirstEntry, {});
  FillAtLoad(c_.cmb_DirTo, state_.va_ary_DirTo.Span(), LoadFill::kStoredFirst,
             std::u16string(state_.va_str_DirTo));
}

// Runs in stages with different answers to failure: if the first one or the reading back of the
// folder fails, the rest is skipped, while a failed move to the saved folder is ignored and
// loading goes on.
void MainWindow::Load() {
  const bool ok = Trap(reporter_, u"frm_Main.Load", [&] {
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
    grid_->ShowFileChgGrid();
    c_.grd_MSFlex_FileChg->setCurrentCell(-1, -1);
    // 8.
    c_.opt_AddPosition[0]->setChecked(true);
    // 9: the outer size, border and title bar included; whole-number division in twips.
    winId();
    // winId() forces the native window to be created, which measuring its frame depends on.
    // resize() sets the inner size, hence the subtraction: an outer width of 640 with 16 pixels of
    // border leaves 624.
    const QSize decoration = frameGeometry().size() - geometry().size();
    resize(twips_.ToPxX(kStartWidth) - decoration.width(),
           twips_.ToPxY(kStartHeight) - decoration.height());
    if (const QScreen* screen = this->screen()) {
      // Centring is worked out in twips and added to the screen's own origin, which needn't be 0
      // with several screens. At 96 dpi a screen 1920 pixels wide is 28800 twips, so the offset is
      // (28800 - 9600) / 2 = 9600 twips, or 640 pixels.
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
  // The options as the settings file left them, once the browser shows the saved folder;
  // with every one off the window is as it has always been.
  options_->ShowOptions();
  // 11.
  if (!Trap(reporter_, u"frm_Main.Load", [&] {
        // The path is read back from the folder list because the move above may have failed; the
        // state then holds the folder the list is really at.
        state_.va_str_Path = platform::FromQPath(c_.dir_Dir_01->path());
        naming_->MakeAddDirStr();
      })) {
    return;
  }
  // 12.
  font_size_->CheckItem(font().pointSize());
}

void MainWindow::OpenPaths(const QStringList& paths) { browser_->OpenPaths(paths); }

// close() goes through closeEvent(), so the menu item saves the settings as the close box does.
void MainWindow::ExitClick() {
  Trap(reporter_, u"frm_Main.mnu_File_Exit_Click", [&] { close(); });
}

void MainWindow::closeEvent(QCloseEvent* event) {
  Unload();
  event->accept();
}

void MainWindow::Unload() {
  // A run going on finishes the file in hand and ends without touching a widget.
  copy_run_->WindowClosed();
  // A close and the application's quit can both come here; the copy run is told each time, the
  // settings are saved once. The flag is set before saving because Save() is handed a callback
  // that runs pending events, and a second close arriving there would otherwise save again from
  // within.
  if (unloaded_) return;
  unloaded_ = true;
  Trap(reporter_, u"frm_Main.Unload", [&] {
    // Saving reports its own failures, as every procedure does; the window closes all the same.
    Trap(reporter_, u"Sorvel.SaveIni",
         [&] { settings_.Save(state_, [] { QCoreApplication::processEvents(); }); });
  });
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // Resize events can arrive before CreateParts() has made the layout, hence the null test.
  if (layout_ != nullptr) layout_->Apply();
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Restoring a minimised window lays it out again.
  if (event->type() == QEvent::WindowStateChange && !isMinimized() && layout_ != nullptr) {
    // Reached on maximising as well, since that is a window state change too.
    layout_->Apply();
  }
}

}  // namespace sorvel::ui
