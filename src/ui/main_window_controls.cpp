/*
 * Creates the main window's widgets and menus and keeps pointers to them in c_, through which
 * other code reaches them. CreateControls reads the screen's scale first, because the design's
 * measures are in twips, then makes parents before children and names a control before placing it,
 * since the design geometry is looked up by object name. CreateMenus fills the menu bar and the
 * table of option items. The one connection made directly here keeps the destination list sorted;
 * buttons and menu items get no action in this code.
 */
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>
#include <limits>

#include "ui/caption_label.h"
#include "ui/drive_list.h"
#include "ui/file_list.h"
#include "ui/folder_list.h"
#include "ui/layout.h"
#include "ui/main_window.h"
#include "ui/option_menu.h"
#include "ui/row_combo_box.h"
#include "ui/step_progress_bar.h"
#include "ui/up_down.h"
#include "ui/window_layout.h"

namespace sorvel::ui {

namespace {

// Gives the name of one element of a control array: Indexed("cmd_CopyDir", 1) is "cmd_CopyDir(1)".
// For a placed control this text is also the key of its design geometry, so name and index must
// match the design exactly.
QString Indexed(const char* name, int index) {
  return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

// Returns the pointer with its own type, so that creating, naming and storing fit in one
// expression. Ownership stays with the Qt parent given at construction.
template <class W>
W* Named(W* widget, const QString& name) {
  widget->setObjectName(name);
  return widget;
}

// Without a border the line width has no effect, as a NoFrame frame is 0 wide. The choice also
// shifts the children, because they are placed inside the border.
QFrame* MakeFrame(QWidget* parent, const QString& name, bool bordered) {
  auto* frame = Named(new QFrame(parent), name);
  frame->setFrameStyle(bordered ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
  frame->setLineWidth(1);
  return frame;
}

// A line edit cuts its text at 32,767 characters unless told otherwise; the settings keep it whole.
void HoldAnyLength(QLineEdit* edit) { edit->setMaxLength(std::numeric_limits<int>::max()); }

RowComboBox* MakeHistoryBox(QWidget* parent, const QString& name) {
  auto* box = Named(new RowComboBox(parent), name);
  box->setEditable(true);
  // lineEdit() is null until the box is editable, so this has to follow setEditable(true).
  HoldAnyLength(box->lineEdit());
  // Items come from the history only; Enter adds nothing.
  box->setInsertPolicy(QComboBox::NoInsert);
  // An editable combo box otherwise completes typed text from its items, and typing the start of
  // an old entry would add the rest of it to the value.
  box->setCompleter(nullptr);
  return box;
}

// The destination box lists its items in text order whichever way they are added.
void KeepItemsSorted(QComboBox* box) {
  // A combo box starts with a QStandardItemModel; with another kind of model the list simply stays
  // unsorted.
  auto* model = qobject_cast<QStandardItemModel*>(box->model());
  if (model == nullptr) return;
  // The flag is a property of the model because the lambda is copied into both connections and the
  // copies need to share it. It turns away a nested call should sorting itself raise one of the
  // two signals.
  auto sort = [model] {
    if (model->property("sorting").toBool()) return;
    model->setProperty("sorting", true);
    model->sort(0);
    model->setProperty("sorting", false);
  };
  // Added rows and changed texts both start a sort, so an item may end at another index than the
  // one it was inserted at. Look items up by text afterwards, not by a remembered index.
  QObject::connect(model, &QAbstractItemModel::rowsInserted, box, sort);
  QObject::connect(model, &QAbstractItemModel::dataChanged, box, sort);
}

// No validator is set here, so the box itself accepts any text and its readers can't count on a
// number.
QLineEdit* MakeNumberBox(QWidget* parent, const QString& name, const QString& text) {
  auto* box = Named(new QLineEdit(text, parent), name);
  box->setAlignment(Qt::AlignRight);
  return box;
}

CaptionLabel* MakeLabel(QWidget* parent, const QString& name, const QString& caption) {
  return Named(new CaptionLabel(caption, parent), name);
}

// The caption's text ends where the control it names begins, so that control never covers it.
void EndBefore(CaptionLabel* label, const QWidget* control) {
  // QRect::right() is the last pixel inside, so 1 is added to get the edge. A label at x 10 and
  // 100 wide has right() 109; with the control at x 95 the inset is 110 - 95 = 15. Both widgets
  // must be placed already and share a parent, since both positions are in the parent's
  // coordinates.
  label->SetRightInset(label->geometry().right() + 1 - control->x());
}

}  // namespace

// Works from the outside in: scale, font and icon, the status bar, then each frame followed by its
// contents, and the pop-ups last. A new control needs an existing parent, its name, and a design
// entry under that name before place() is called on it.
void MainWindow::CreateControls() {
  // Has to come before the first placement, as pixel sizes depend on it. A twip is 1/1440 inch, so
  // at 96 dpi 15 twips make one pixel. Without a screen twips_ keeps the values it has.
  if (const QScreen* screen = this->screen()) {
    twips_.dpi_x = screen->logicalDotsPerInchX();
    twips_.dpi_y = screen->logicalDotsPerInchY();
  }
  // Children take this font over unless they set their own, as the grid and the two replacement
  // edits do. It is set before the combo boxes are made because their height is fitted to the
  // font.
  setFont(QFont(QStringLiteral("ＭＳ Ｐゴシック"), kDesignFontSize));
  // The program's own icon, which main sets; the folder picture stands in where none is set.
  const QIcon own = QGuiApplication::windowIcon();
  setWindowIcon(own.isNull() ? style()->standardIcon(QStyle::SP_DirIcon) : own);

  // Places a control at the design geometry of its objectName, inside its container's border.
  auto place = [this](QWidget* w) { Place(w, Design(w->objectName().toStdString()), twips_); };
  // Combo boxes fit the design's rows at the design font, and follow their font from there.
  auto place_combo = [&](RowComboBox* w) {
    place(w);
    w->FitHeight(twips_.ToPxY(Design(w->objectName().toStdString()).height));
    return w;
  };

  auto* client = new QWidget(this);
  setCentralWidget(client);

  c_.bar_StatusBar_01 = Named(new QStatusBar(this), QStringLiteral("bar_StatusBar_01"));
  setStatusBar(c_.bar_StatusBar_01);
  // The panels leave only 300 twips at the right; a size grip there would narrow panel 1.
  c_.bar_StatusBar_01->setSizeGripEnabled(false);
  c_.bar_StatusBar_01->setFixedHeight(twips_.ToPxY(kStatusBarHeight));
  // Names count from 1 and the array from 0, so element 0 is "bar_StatusBar_01_Panel(1)". That
  // panel alone has a stretch factor and takes the width the other two leave.
  for (int i = 0; i < 3; ++i) {
    auto* panel = Named(new QLabel(c_.bar_StatusBar_01), Indexed("bar_StatusBar_01_Panel", i + 1));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    c_.bar_StatusBar_01_Panel[static_cast<std::size_t>(i)] = panel;
    c_.bar_StatusBar_01->addWidget(panel, i == 0 ? 1 : 0);
  }

  c_.pic_fra_Main = MakeFrame(client, QStringLiteral("pic_fra_Main"), true);
  place(c_.pic_fra_Main);

  c_.pic_fra_Command = MakeFrame(c_.pic_fra_Main, QStringLiteral("pic_fra_Command"), true);
  place(c_.pic_fra_Command);
  QWidget* command = c_.pic_fra_Command;
  c_.lbl_Label_02[0] = MakeLabel(command, Indexed("lbl_Label_02", 0), QStringLiteral("ディレクトリ名 :"));
  place(c_.lbl_Label_02[0]);
  c_.lbl_Label_02[1] = MakeLabel(command, Indexed("lbl_Label_02", 1), QStringLiteral("付加文字列 :"));
  place(c_.lbl_Label_02[1]);
  // Both boxes are set up alike, so the loop runs over the addresses of their members in c_ and
  // assigns through them. Wrapping at the widget's width replaces the horizontal scroll bar: a
  // long path breaks into lines.
  for (auto [field, name] : {std::pair{&c_.txt_OrgDirStr, "txt_OrgDirStr"},
                             std::pair{&c_.txt_AddDirStr, "txt_AddDirStr"}}) {
    *field = Named(new QPlainTextEdit(command), QLatin1String(name));
    (*field)->setReadOnly(true);
    (*field)->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    (*field)->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    (*field)->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    place(*field);
  }
  EndBefore(c_.lbl_Label_02[0], c_.txt_OrgDirStr);
  EndBefore(c_.lbl_Label_02[1], c_.txt_AddDirStr);

  c_.pic_fra_Config = MakeFrame(command, QStringLiteral("pic_fra_Config"), false);
  place(c_.pic_fra_Config);
  QWidget* config = c_.pic_fra_Config;
  // The number is the index in the label's design name and also its index in c_.lbl_Label_01. The
  // captioned table further down uses the same numbers to pair labels with controls, so change
  // both together.
  const std::pair<int, const char*> label_01[] = {
      {11, "フォルダ間区切り文字 :"}, {10, "フォルダ名付加位置 :"}, {9, "フォルダ名最大文字数 :"},
      {8, "前付加文字 :"},          {7, "後付加文字 :"},          {6, "付加位置 :"}};
  for (const auto& [index, caption] : label_01) {
    CaptionLabel* label = MakeLabel(config, Indexed("lbl_Label_01", index), QString::fromUtf8(caption));
    place(label);
    c_.lbl_Label_01[index] = label;
  }
  c_.cmb_DirSep = place_combo(MakeHistoryBox(config, QStringLiteral("cmb_DirSep")));
  c_.txt_DirName_Head = MakeNumberBox(config, QStringLiteral("txt_DirName_Head"), QStringLiteral("0"));
  place(c_.txt_DirName_Head);
  // The text box is handed to the up-down's constructor, so it has to be made first; the same goes
  // for the two pairs below.
  c_.updn_DirName_Head = Named(new UpDown(c_.txt_DirName_Head, 0, 99, config),
                               QStringLiteral("updn_DirName_Head"));
  place(c_.updn_DirName_Head);
  c_.txt_DirName_Foot = MakeNumberBox(config, QStringLiteral("txt_DirName_Foot"), QStringLiteral("0"));
  place(c_.txt_DirName_Foot);
  c_.updn_DirName_Foot = Named(new UpDown(c_.txt_DirName_Foot, 0, 99, config),
                               QStringLiteral("updn_DirName_Foot"));
  place(c_.updn_DirName_Foot);
  c_.txt_FileNameLength =
      MakeNumberBox(config, QStringLiteral("txt_FileNameLength"), QStringLiteral("200"));
  place(c_.txt_FileNameLength);
  c_.updn_FileNameLength = Named(new UpDown(c_.txt_FileNameLength, 0, 999, config),
                                 QStringLiteral("updn_FileNameLength"));
  place(c_.updn_FileNameLength);
  c_.cmb_AddHead = place_combo(MakeHistoryBox(config, QStringLiteral("cmb_AddHead")));
  c_.cmb_AddFoot = place_combo(MakeHistoryBox(config, QStringLiteral("cmb_AddFoot")));
  // Radio buttons with the same parent exclude each other in Qt, so no button group is needed as
  // long as both stay in config. Neither is checked here. StartClick reads button 0 as "add
  // before".
  c_.opt_AddPosition[0] = Named(new QRadioButton(QStringLiteral("前"), config), Indexed("opt_AddPosition", 0));
  place(c_.opt_AddPosition[0]);
  c_.opt_AddPosition[1] = Named(new QRadioButton(QStringLiteral("後"), config), Indexed("opt_AddPosition", 1));
  place(c_.opt_AddPosition[1]);
  c_.cmd_Stop = Named(new QPushButton(QStringLiteral("Stop"), config), QStringLiteral("cmd_Stop"));
  place(c_.cmd_Stop);
  {
    // In the BGR constant the lowest byte is red: FF, C0, C0 from the right give 255, 192, 192. A
    // style may draw its buttons without the palette's Button colour, so the background is filled
    // with it as well.
    QPalette stop = c_.cmd_Stop->palette();
    stop.setColor(QPalette::Button, QColor(255, 192, 192));  // &H00C0C0FF& in BGR
    c_.cmd_Stop->setPalette(stop);
    c_.cmd_Stop->setAutoFillBackground(true);
  }
  c_.cmd_Start = Named(new QPushButton(QStringLiteral("Start"), config), QStringLiteral("cmd_Start"));
  place(c_.cmd_Start);
  // Pairs each caption with the control it has to stop short of: the text box rather than its
  // up-down, and the first of the two radio buttons. It runs only after all of these are placed,
  // because EndBefore reads their positions.
  const std::pair<int, QWidget*> captioned[] = {
      {11, c_.cmb_DirSep},  {10, c_.txt_DirName_Head}, {9, c_.txt_FileNameLength},
      {8, c_.cmb_AddHead}, {7, c_.cmb_AddFoot},       {6, c_.opt_AddPosition[0]}};
  for (const auto& [index, control] : captioned) EndBefore(c_.lbl_Label_01[index], control);
  c_.bar_ProgressBar_01 = Named(new StepProgressBar(config), QStringLiteral("bar_ProgressBar_01"));
  c_.bar_ProgressBar_01->setTextVisible(false);
  c_.bar_ProgressBar_01->setRange(0, 100);
  c_.bar_ProgressBar_01->setValue(0);
  place(c_.bar_ProgressBar_01);

  c_.pic_fra_FileChg = MakeFrame(command, QStringLiteral("pic_fra_FileChg"), true);
  place(c_.pic_fra_FileChg);
  c_.pic_fra_FileChg_Sub[0] = MakeFrame(c_.pic_fra_FileChg, Indexed("pic_fra_FileChg_Sub", 0), false);
  place(c_.pic_fra_FileChg_Sub[0]);
  c_.pic_fra_FileChg_Sub[1] = MakeFrame(c_.pic_fra_FileChg, Indexed("pic_fra_FileChg_Sub", 1), false);
  place(c_.pic_fra_FileChg_Sub[1]);
  QWidget* sub0 = c_.pic_fra_FileChg_Sub[0];
  // A family and size set on a widget are no longer inherited, so a change of the window's font
  // alone does not reach these two edits.
  const QFont fixed_pitch(QStringLiteral("ＭＳ ゴシック"), 9);
  c_.txt_grd_Befor = Named(new QLineEdit(sub0), QStringLiteral("txt_grd_Befor"));
  c_.txt_grd_Befor->setFont(fixed_pitch);
  HoldAnyLength(c_.txt_grd_Befor);
  place(c_.txt_grd_Befor);
  c_.txt_grd_After = Named(new QLineEdit(sub0), QStringLiteral("txt_grd_After"));
  c_.txt_grd_After->setFont(fixed_pitch);
  HoldAnyLength(c_.txt_grd_After);
  place(c_.txt_grd_After);
  c_.txt_grd_Number = Named(new QLineEdit(sub0), QStringLiteral("txt_grd_Number"));
  {
    // The palette is copied, changed and set back, as palette() gives no writable access. The
    // field gets the background colour of the theme's tool tips.
    QPalette tip = c_.txt_grd_Number->palette();
    tip.setColor(QPalette::Base, tip.color(QPalette::ToolTipBase));
    c_.txt_grd_Number->setPalette(tip);
  }
  place(c_.txt_grd_Number);
  // A child that was never hidden explicitly appears together with its parent; this one keeps its
  // place but stays out of sight until it is shown.
  c_.txt_grd_Number->hide();
  // The last two buttons have no caption because they get arrow icons below. The array, the loop's
  // bound of 5 and the size of c_.cmd_grd_FileChg have to change together.
  const char* captions[] = {"変更", "追加", "削除", "", ""};
  for (int index = 0; index < 5; ++index) {
    auto* button = Named(new QPushButton(QString::fromUtf8(captions[index]), sub0),
                         Indexed("cmd_grd_FileChg", index));
    place(button);
    c_.cmd_grd_FileChg[static_cast<std::size_t>(index)] = button;
  }
  c_.cmd_grd_FileChg[3]->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
  c_.cmd_grd_FileChg[4]->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
  c_.cmd_grd_FileChg[3]->setIconSize(QSize(16, 16));
  c_.cmd_grd_FileChg[4]->setIconSize(QSize(16, 16));

  c_.grd_MSFlex_FileChg =
      Named(new QTableWidget(c_.pic_fra_FileChg_Sub[1]), QStringLiteral("grd_MSFlex_FileChg"));
  QTableWidget* grid = c_.grd_MSFlex_FileChg;
  grid->setFont(QFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
  // Together these three settings make a click select one whole row and never open an editor in a
  // cell.
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  // Tab goes on to the next control, as the grid control of the design does; arrows walk cells.
  grid->setTabKeyNavigation(false);
  grid->verticalHeader()->hide();
  // The hidden header still rules the row height: 270 twips, which is 18 pixels at 96 dpi.
  grid->verticalHeader()->setDefaultSectionSize(twips_.ToPxY(270));
  grid->horizontalHeader()->setHighlightSections(false);
  place(grid);

  c_.pic_fra_DirTo = MakeFrame(c_.pic_fra_Main, QStringLiteral("pic_fra_DirTo"), true);
  place(c_.pic_fra_DirTo);
  QWidget* dir_to = c_.pic_fra_DirTo;
  c_.cmd_CopyDir[0] = Named(new QPushButton(QStringLiteral("→"), dir_to), Indexed("cmd_CopyDir", 0));
  place(c_.cmd_CopyDir[0]);
  c_.cmd_CopyDir[1] = Named(new QPushButton(QStringLiteral("↓"), dir_to), Indexed("cmd_CopyDir", 1));
  place(c_.cmd_CopyDir[1]);
  c_.cmd_DirTo_Open = Named(new QPushButton(QStringLiteral("Open"), dir_to), QStringLiteral("cmd_DirTo_Open"));
  place(c_.cmd_DirTo_Open);
  c_.cmd_DirTo_Select =
      Named(new QPushButton(QStringLiteral("Select"), dir_to), QStringLiteral("cmd_DirTo_Select"));
  place(c_.cmd_DirTo_Select);
  c_.cmb_DirTo = place_combo(MakeHistoryBox(dir_to, QStringLiteral("cmb_DirTo")));
  // Attached while the box is still empty, so that items added later are sorted on arrival. The
  // other history boxes keep the order in which they are filled.
  KeepItemsSorted(c_.cmb_DirTo);

  c_.pic_fra_Select = MakeFrame(c_.pic_fra_Main, QStringLiteral("pic_fra_Select"), false);
  place(c_.pic_fra_Select);
  c_.pic_fra_File[0] = MakeFrame(c_.pic_fra_Select, Indexed("pic_fra_File", 0), false);
  place(c_.pic_fra_File[0]);
  c_.pic_fra_File[1] = MakeFrame(c_.pic_fra_Select, Indexed("pic_fra_File", 1), false);
  place(c_.pic_fra_File[1]);
  c_.drv_Drive_01 = Named(new DriveList(volumes_, c_.pic_fra_File[0]), QStringLiteral("drv_Drive_01"));
  place_combo(c_.drv_Drive_01);
  c_.dir_Dir_01 = Named(new FolderList(browsing_, c_.pic_fra_File[0]), QStringLiteral("dir_Dir_01"));
  place(c_.dir_Dir_01);
  c_.cmb_File_01 = place_combo(MakeHistoryBox(c_.pic_fra_File[1], QStringLiteral("cmb_File_01")));
  // Sets the shown text without adding an item, so the history list is still empty afterwards.
  c_.cmb_File_01->setEditText(QStringLiteral("*.*"));
  c_.fil_File_01 = Named(new FileList(browsing_, c_.pic_fra_File[1]), QStringLiteral("fil_File_01"));
  place(c_.fil_File_01);

  // The pop-up and its measuring label lie on the window, in front of every frame.
  c_.txt_Info_File = Named(new QPlainTextEdit(client), QStringLiteral("txt_Info_File"));
  c_.txt_Info_File->setReadOnly(true);
  {
    // Background and text colour are taken as a pair, so the text stays legible in themes with
    // dark tool tips.
    QPalette tip = c_.txt_Info_File->palette();
    tip.setColor(QPalette::Base, tip.color(QPalette::ToolTipBase));
    tip.setColor(QPalette::Text, tip.color(QPalette::ToolTipText));
    c_.txt_Info_File->setPalette(tip);
  }
  place(c_.txt_Info_File);
  c_.txt_Info_File->hide();
  c_.lbl_Info_File = Named(new QLabel(client), QStringLiteral("lbl_Info_File"));
  c_.lbl_Info_File->setFrameStyle(QFrame::Box | QFrame::Plain);
  place(c_.lbl_Info_File);
  c_.lbl_Info_File->hide();
  // Siblings stack in the order of creation, so the label made last would cover the text box
  // without this.
  c_.txt_Info_File->raise();
}

// Menus stand in the order they are added, except the option menu, which is inserted before Help
// at the end.
void MainWindow::CreateMenus() {
  QMenuBar* bar = menuBar();
  c_.mnu_File = Named(bar->addMenu(QStringLiteral("File")), QStringLiteral("mnu_File"));
  c_.mnu_File_Exit = Named(c_.mnu_File->addAction(QStringLiteral("Exit")), QStringLiteral("mnu_File_Exit"));
  c_.mnu_File_Exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  c_.mnu_FontSize = Named(bar->addMenu(QStringLiteral("FontSize")), QStringLiteral("mnu_FontSize"));
  // Items are stored under their size, not their position: mnu_FontSize_Size[9] is the item "9".
  // They are in no exclusive action group, so checking one does not uncheck the others by itself.
  for (int size : {8, 9, 11, 12, 14, 16, 18, 20, 22, 24}) {
    QAction* item = Named(c_.mnu_FontSize->addAction(QString::number(size)),
                          Indexed("mnu_FontSize_Size", size));
    item->setCheckable(true);
    c_.mnu_FontSize_Size[size] = item;
  }
  c_.mnu_Tool = Named(bar->addMenu(QStringLiteral("ツール")), QStringLiteral("mnu_Tool"));
  c_.mnu_Tool_Preview =
      Named(c_.mnu_Tool->addAction(QStringLiteral("プレビュー")), QStringLiteral("mnu_Tool_Preview"));
  c_.mnu_Tool_Preview->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  c_.mnu_Tool_Undo = Named(c_.mnu_Tool->addAction(QStringLiteral("元に戻す")), QStringLiteral("mnu_Tool_Undo"));
  c_.mnu_Tool->addSeparator();
  // Fills only the slots of this menu's switches; the second call, for the option menu, fills its
  // own in the same table. Both must run before an OptionMenu is built, whose constructor uses
  // each slot.
  AddOptionItems(c_.mnu_Tool, SwitchMenu::kTool, c_.option_items);
  c_.mnu_Help = Named(bar->addMenu(QStringLiteral("Help")), QStringLiteral("mnu_Help"));
  c_.mnu_Help_Help = Named(c_.mnu_Help->addAction(QStringLiteral("Help")), QStringLiteral("mnu_Help_Help"));
  c_.mnu_Help_Version =
      Named(c_.mnu_Help->addAction(QStringLiteral("Version")), QStringLiteral("mnu_Help_Version"));
  // The options go just before Help, so after every menu of the design's and its tools.
  c_.mnu_Option = Named(new QMenu(QStringLiteral("オプション"), bar), QStringLiteral("mnu_Option"));
  // insertMenu does not take ownership, which is why the menu was created with the bar as its
  // parent. Help has to exist by now, as its action marks the place.
  bar->insertMenu(c_.mnu_Help->menuAction(), c_.mnu_Option);
  AddOptionItems(c_.mnu_Option, SwitchMenu::kOption, c_.option_items);
}

}  // namespace sorvel::ui
