/*
 * Puts the main window's widgets where Layout computes them. Apply turns current pixel sizes into
 * twips, has Layout work out the rectangles, and turns them back into pixels for the panel widths
 * and, through Place, for each widget's geometry. When Layout answers with another outer size, the
 * window is resized as well.
 */
#include "ui/window_layout.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTableWidget>
#include <algorithm>

#include "core/failure.h"
#include "ui/drive_list.h"
#include "ui/file_list.h"
#include "ui/folder_list.h"

namespace sorvel::ui {

// Qt counts a child's position from the parent's outer edge, frame included, so the frame width is
// added: in a frame 2 pixels wide, left 0 lands at x 2. A parent that is no QFrame adds nothing,
// and a negative width or height becomes 0.
void Place(QWidget* w, const TwipRect& r, const Twips& twips) {
  int border = 0;
  if (auto* frame = qobject_cast<QFrame*>(w->parentWidget())) border = frame->frameWidth();
  w->setGeometry(border + twips.ToPxX(r.left), border + twips.ToPxY(r.top),
                 std::max(0, twips.ToPxX(r.width)), std::max(0, twips.ToPxY(r.height)));
}

WindowLayout::WindowLayout(const WindowLayoutWidgets& widgets, ErrorReporter& reporter,
                           const Twips& twips, QObject* parent)
    : QObject(parent), w_(widgets), reporter_(reporter), twips_(twips) {}

void WindowLayout::Apply() {
  Trap(reporter_, u"frm_Main.Resize", [&] {
    QMainWindow* window = w_.window;
    // Layout works with outer sizes, but setMinimumSize and resize take the size without title bar
    // and borders. This difference is therefore taken off wherever an outer size is handed to the
    // window.
    const QSize decoration = window->frameGeometry().size() - window->geometry().size();
    const TwipSize minimum = MinimumOuterSize(twips_.FromPxY(w_.fra_Command->height()));
    window->setMinimumSize(std::max(0, twips_.ToPxX(minimum.width) - decoration.width()),
                           std::max(0, twips_.ToPxY(minimum.height) - decoration.height()));

    LayoutInput in;
    in.minimized = window->isMinimized();
    in.outer = {twips_.FromPxX(window->frameGeometry().width()),
                twips_.FromPxY(window->frameGeometry().height())};
    const QWidget* client = window->centralWidget();
    // The status bar lies outside the central widget, so its height is added to make up the whole
    // client area.
    in.client = {twips_.FromPxX(client->width()),
                 twips_.FromPxY(client->height() + w_.status_bar->height())};
    in.frame_border = twips_.FromPxX(w_.fra_Main->frameWidth());
    in.command_height = twips_.FromPxY(w_.fra_Command->height());
    in.sub0_height = twips_.FromPxY(w_.fra_FileChg_Sub[0]->height());
    in.dir_to_height = twips_.FromPxY(w_.fra_DirTo->height());
    in.drive_height = twips_.FromPxY(w_.drive->height());
    in.pattern_height = twips_.FromPxY(w_.pattern->height());
    in.dir_to_box_height = twips_.FromPxY(w_.dir_to->height());
    const LayoutResult r = Layout(in);
    // A skipped layout leaves panels and widgets as they were; only the minimum size has been set
    // by then.
    if (r.skipped) return;
    if (r.outer != in.outer) {
      // The window takes its minimum; the resize that follows lays it out again.
      window->resize(twips_.ToPxX(r.outer.width) - decoration.width(),
                     twips_.ToPxY(r.outer.height) - decoration.height());
    }

    // Panel 1 may give up a few pixels to the bar's spacing so that it never widens the window.
    w_.panels[0]->setMinimumWidth(0);
    w_.panels[0]->setMaximumWidth(std::max(0, twips_.ToPxX(r.panel_width[0])));
    // These two get their exact width, which leaves the first panel as the one that can give way.
    for (std::size_t i = 1; i < 3; ++i) w_.panels[i]->setFixedWidth(twips_.ToPxX(r.panel_width[i]));
    const std::pair<QWidget*, TwipRect> placed[] = {
        {w_.fra_Main, r.fra_Main},
        {w_.fra_Command, r.fra_Command},
        {w_.org_dir_str, r.txt_OrgDirStr},
        {w_.add_dir_str, r.txt_AddDirStr},
        {w_.fra_FileChg, r.fra_FileChg},
        {w_.fra_FileChg_Sub[0], r.fra_FileChg_Sub0},
        {w_.fra_FileChg_Sub[1], r.fra_FileChg_Sub1},
        {w_.grid, r.grd_MSFlex_FileChg},
        {w_.fra_DirTo, r.fra_DirTo},
        {w_.dir_to, r.cmb_DirTo},
        {w_.fra_Select, r.fra_Select},
        {w_.fra_File[0], r.fra_File0},
        {w_.fra_File[1], r.fra_File1},
        {w_.drive, r.drv_Drive_01},
        {w_.folder, r.dir_Dir_01},
        {w_.pattern, r.cmb_File_01},
        {w_.files, r.fil_File_01},
    };
    for (const auto& [widget, rect] : placed) Place(widget, rect, twips_);
  });
}

}  // namespace sorvel::ui
