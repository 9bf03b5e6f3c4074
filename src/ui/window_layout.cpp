#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QStatusBar>
#include <QTableWidget>

#include "core/failure.h"
#include "ui/app_context.h"
#include "ui/drive_list.h"
#include "ui/file_list.h"
#include "ui/folder_list.h"
#include "ui/layout.h"
#include "ui/main_window.h"

namespace sorvel::ui {

void MainWindow::ApplyLayout() {
  Trap(context_.Reporter(), u"frm_Main.Resize", [&] {
    const QSize decoration = frameGeometry().size() - geometry().size();
    const TwipSize minimum = MinimumOuterSize(twips_.FromPxY(c_.pic_fra_Command->height()));
    setMinimumSize(std::max(0, twips_.ToPxX(minimum.width) - decoration.width()),
                   std::max(0, twips_.ToPxY(minimum.height) - decoration.height()));

    LayoutInput in;
    in.minimized = isMinimized();
    in.outer = {twips_.FromPxX(frameGeometry().width()), twips_.FromPxY(frameGeometry().height())};
    const QWidget* client = centralWidget();
    in.client = {twips_.FromPxX(client->width()),
                 twips_.FromPxY(client->height() + c_.bar_StatusBar_01->height())};
    in.frame_border = twips_.FromPxX(c_.pic_fra_Main->frameWidth());
    in.command_height = twips_.FromPxY(c_.pic_fra_Command->height());
    in.sub0_height = twips_.FromPxY(c_.pic_fra_FileChg_Sub[0]->height());
    in.dir_to_height = twips_.FromPxY(c_.pic_fra_DirTo->height());
    in.drive_height = twips_.FromPxY(c_.drv_Drive_01->height());
    in.pattern_height = twips_.FromPxY(c_.cmb_File_01->height());
    in.dir_to_box_height = twips_.FromPxY(c_.cmb_DirTo->height());
    const LayoutResult r = Layout(in);
    if (r.skipped) return;
    if (r.outer != in.outer) {
      // The window takes its minimum; the resize that follows lays it out again.
      resize(twips_.ToPxX(r.outer.width) - decoration.width(),
             twips_.ToPxY(r.outer.height) - decoration.height());
    }

    // Panel 1 may give up a few pixels to the bar's spacing so that it never widens the window.
    c_.bar_StatusBar_01_Panel[0]->setMinimumWidth(0);
    c_.bar_StatusBar_01_Panel[0]->setMaximumWidth(std::max(0, twips_.ToPxX(r.panel_width[0])));
    for (std::size_t i = 1; i < 3; ++i) {
      c_.bar_StatusBar_01_Panel[i]->setFixedWidth(twips_.ToPxX(r.panel_width[i]));
    }
    const std::pair<QWidget*, TwipRect> placed[] = {
        {c_.pic_fra_Main, r.fra_Main},
        {c_.pic_fra_Command, r.fra_Command},
        {c_.txt_OrgDirStr, r.txt_OrgDirStr},
        {c_.txt_AddDirStr, r.txt_AddDirStr},
        {c_.pic_fra_FileChg, r.fra_FileChg},
        {c_.pic_fra_FileChg_Sub[0], r.fra_FileChg_Sub0},
        {c_.pic_fra_FileChg_Sub[1], r.fra_FileChg_Sub1},
        {c_.grd_MSFlex_FileChg, r.grd_MSFlex_FileChg},
        {c_.pic_fra_DirTo, r.fra_DirTo},
        {c_.cmb_DirTo, r.cmb_DirTo},
        {c_.pic_fra_Select, r.fra_Select},
        {c_.pic_fra_File[0], r.fra_File0},
        {c_.pic_fra_File[1], r.fra_File1},
        {c_.drv_Drive_01, r.drv_Drive_01},
        {c_.dir_Dir_01, r.dir_Dir_01},
        {c_.cmb_File_01, r.cmb_File_01},
        {c_.fil_File_01, r.fil_File_01},
    };
    for (const auto& [widget, rect] : placed) Place(widget, rect);
  });
}

void MainWindow::Place(QWidget* w, const TwipRect& r) const {
  int border = 0;
  if (auto* frame = qobject_cast<QFrame*>(w->parentWidget())) border = frame->frameWidth();
  w->setGeometry(border + twips_.ToPxX(r.left), border + twips_.ToPxY(r.top),
                 std::max(0, twips_.ToPxX(r.width)), std::max(0, twips_.ToPxY(r.height)));
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  ApplyLayout();
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Restoring a minimised window lays it out again.
  if (event->type() == QEvent::WindowStateChange && !isMinimized()) ApplyLayout();
}

}  // namespace sorvel::ui
