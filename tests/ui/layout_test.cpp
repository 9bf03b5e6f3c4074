/*
 * Checks the layout arithmetic on plain numbers in twips, without a window or an application
 * object. `Window` builds an input from a client size, `Layout` turns it into a rectangle for each
 * control, and the tests compare these with rules worked out by hand. Several expected values come
 * from a container's result checked just before, so a wrong outer frame also fails the checks of
 * what lies inside it.
 */
#include <QTest>

#include "ui/layout.h"

using namespace sorvel::ui;

Q_DECLARE_METATYPE(TwipSize)

namespace {

// A window whose outer size exceeds its client area by a border and a title and menu bar.
LayoutInput Window(int client_w, int client_h) {
  LayoutInput in;
  in.client = {client_w, client_h};
  // Only the difference matters here: 120 twips of border in width, 900 of border, title and menu
  // in height.
  in.outer = {client_w + 120, client_h + 900};
  in.frame_border = 15;
  in.drive_height = 330;
  in.pattern_height = 345;
  in.dir_to_box_height = 330;
  return in;
}

}  // namespace

class LayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void minimumOuterSize_data() {
    QTest::addColumn<TwipSize>("outer");
    QTest::addColumn<TwipSize>("expected");
    // Both floors apply: 6300 for the width, and for the height twice the command frame, 2 * 3585
    // = 7170.
    QTest::newRow("narrow and low") << TwipSize{3000, 2000} << TwipSize{6300, 7170};
    QTest::newRow("lower than twice the command frame") << TwipSize{9000, 7000} << TwipSize{9000, 7170};
    QTest::newRow("narrower than 6300") << TwipSize{6299, 9000} << TwipSize{6300, 9000};
    QTest::newRow("7000 by 8000 keeps its size") << TwipSize{7000, 8000} << TwipSize{7000, 8000};
    QTest::newRow("exactly the minimum") << TwipSize{6300, 7170} << TwipSize{6300, 7170};
  }
  void minimumOuterSize() {
    QFETCH(TwipSize, outer);
    QFETCH(TwipSize, expected);
    LayoutInput in = Window(8000, 8000);
    // Only the outer size is replaced; the client size stays 8000 by 8000, so the result depends
    // on `outer` alone.
    in.outer = outer;
    QCOMPARE(Layout(in).outer, expected);
    QCOMPARE(MinimumOuterSize(3585), (TwipSize{6300, 7170}));
    // A low command frame leaves the fixed floor of 3600.
    QCOMPARE(MinimumOuterSize(1000), (TwipSize{6300, 3600}));
  }

  void minimisedWindowMovesNothing() {
    LayoutInput in = Window(8000, 8000);
    in.minimized = true;
    // Far below the minimum on purpose: getting 100 by 100 back shows that the minimum is not
    // applied to a minimised window either.
    in.outer = {100, 100};
    const LayoutResult r = Layout(in);
    QVERIFY(r.skipped);
    QCOMPARE(r.outer, (TwipSize{100, 100}));
    QCOMPARE(r.fra_Main, TwipRect{});
  }

  void sourceFramesSplitTheWidth_data() {
    QTest::addColumn<int>("select_width");
    QTest::addColumn<TwipRect>("left_frame");
    QTest::addColumn<TwipRect>("right_frame");
    // pic_fra_Select is as wide as pic_fra_Main's inner area: the client less two borders.
    QTest::newRow("even width") << 9000 << TwipRect{100, 100, 4300, 0} << TwipRect{4500, 100, 4400, 0};
    // 9001 / 2 gives 4500, so the right frame starts at 4500 and is 9001 - 4500 - 100 = 4401 wide.
    // The heights in these rows are not compared.
    QTest::newRow("odd width, the left-over twip goes right")
        << 9001 << TwipRect{100, 100, 4300, 0} << TwipRect{4500, 100, 4401, 0};
  }
  void sourceFramesSplitTheWidth() {
    QFETCH(int, select_width);
    QFETCH(TwipRect, left_frame);
    QFETCH(TwipRect, right_frame);
    // Adds the two borders of 15 that the main frame takes off again, so the select frame gets
    // exactly `select_width`.
    const LayoutResult r = Layout(Window(select_width + 30, 8000));
    QCOMPARE(r.fra_Select.width, select_width);
    const int h = select_width / 2;
    QCOMPARE(r.fra_File0.left, 100);
    // The left frame loses 100 at its left edge and 100 before the middle; the right one starts at
    // the middle and loses 100 at its right edge.
    QCOMPARE(r.fra_File0.width, h - 200);
    QCOMPARE(r.fra_File1.left, h);
    QCOMPARE(r.fra_File1.width, select_width - h - 100);
    QCOMPARE(r.fra_File0.width, left_frame.width);
    QCOMPARE(r.fra_File1.left, right_frame.left);
    QCOMPARE(r.fra_File1.width, right_frame.width);
    // The lists fill their frames' width.
    QCOMPARE(r.drv_Drive_01.width, r.fra_File0.width);
    QCOMPARE(r.dir_Dir_01.width, r.fra_File0.width);
    QCOMPARE(r.cmb_File_01.width, r.fra_File1.width);
    QCOMPARE(r.fil_File_01.width, r.fra_File1.width);
  }

  void rulesAtOneSize() {
    const LayoutResult r = Layout(Window(10890, 9390));
    QCOMPARE(r.status_bar, (TwipRect{0, 9090, 10890, 300}));
    // The first panel takes what the two fixed ones and 300 twips leave: 10890 - 4500 = 6390.
    QCOMPARE(r.panel_width[0], 10890 - 2100 - 2100 - 300);
    QCOMPARE(r.panel_width[1], 2100);
    QCOMPARE(r.panel_width[2], 2100);
    QCOMPARE(r.fra_Main, (TwipRect{0, 0, 10890, 9090}));
    // A frame's children are placed inside its border, so each level takes off 2 * 15 = 30 before
    // its own margins.
    const int main_w = 10890 - 30;
    const int main_h = 9090 - 30;
    QCOMPARE(r.fra_Command, (TwipRect{100, 100, main_w - 200, 3585}));
    const int command_w = main_w - 200 - 30;
    QCOMPARE(r.txt_OrgDirStr, (TwipRect{1575, 105, command_w - 1575 - 100, 480}));
    QCOMPARE(r.txt_AddDirStr, (TwipRect{1575, 630, command_w - 1575 - 100, 480}));
    // 10630 - 4305 - 100 = 6225 wide; inside its border 6195 remain for both sub-frames.
    QCOMPARE(r.fra_FileChg, (TwipRect{4305, 1155, command_w - 4305 - 100, 2220}));
    const int file_chg_w = r.fra_FileChg.width - 30;
    QCOMPARE(r.fra_FileChg_Sub0, (TwipRect{0, 0, file_chg_w, 750}));
    // The grid frame moves up from its design top 1155 to right below the editing row.
    QCOMPARE(r.fra_FileChg_Sub1, (TwipRect{0, 750, file_chg_w, 2220 - 30 - 750}));
    QCOMPARE(r.grd_MSFlex_FileChg, (TwipRect{0, 0, file_chg_w, 2220 - 30 - 750}));
    // Starts where the command frame ends, 100 + 3585 = 3685, and ends at 3685 + 540 = 4225, the
    // top of the select frame.
    QCOMPARE(r.fra_DirTo, (TwipRect{100, 3685, main_w - 200, 540}));
    QCOMPARE(r.cmb_DirTo, (TwipRect{2835, 105, main_w - 200 - 30 - 2835 - 100, 330}));
    QCOMPARE(r.fra_Select, (TwipRect{0, 4225, main_w, main_h - 4225}));
    QCOMPARE(r.fra_File0.height, main_h - 4225 - 200);
    QCOMPARE(r.drv_Drive_01, (TwipRect{0, 100, r.fra_File0.width, 330}));
    // The list begins below the drive box: margin 100, box 330, gap 100 make 530. It fills the
    // rest, 4635 - 530 = 4105. The file list does the same with a box of 345, so it begins at 545.
    QCOMPARE(r.dir_Dir_01, (TwipRect{0, 530, r.fra_File0.width, r.fra_File0.height - 530}));
    QCOMPARE(r.cmb_File_01, (TwipRect{0, 100, r.fra_File1.width, 345}));
    QCOMPARE(r.fil_File_01, (TwipRect{0, 545, r.fra_File1.width, r.fra_File1.height - 545}));
  }

  void growingMovesOnlyWhatStretches() {
    // Each layout differs from `a` in one dimension only, so every difference below has a single
    // cause.
    const LayoutResult a = Layout(Window(10000, 9000));
    const LayoutResult wider = Layout(Window(11000, 9000));
    const LayoutResult taller = Layout(Window(10000, 10000));
    // Wider: every stretching control gains the full 1000 twips, the source frames half each.
    QCOMPARE(wider.fra_Command.width - a.fra_Command.width, 1000);
    QCOMPARE(wider.txt_AddDirStr.width - a.txt_AddDirStr.width, 1000);
    QCOMPARE(wider.grd_MSFlex_FileChg.width - a.grd_MSFlex_FileChg.width, 1000);
    QCOMPARE(wider.cmb_DirTo.width - a.cmb_DirTo.width, 1000);
    // The step of 1000 is even, so the halves are exact: the middle moves from 4985 to 5485.
    QCOMPARE(wider.fra_File0.width - a.fra_File0.width, 500);
    QCOMPARE(wider.fra_File1.width - a.fra_File1.width, 500);
    QCOMPARE(wider.fra_Command.height, a.fra_Command.height);
    // Taller: only the main frame, the select block, the source frames and the two lists grow.
    QCOMPARE(taller.fra_Main.height - a.fra_Main.height, 1000);
    QCOMPARE(taller.fra_Select.height - a.fra_Select.height, 1000);
    QCOMPARE(taller.fra_File0.height - a.fra_File0.height, 1000);
    QCOMPARE(taller.dir_Dir_01.height - a.dir_Dir_01.height, 1000);
    QCOMPARE(taller.fil_File_01.height - a.fil_File_01.height, 1000);
    // Whole rectangles are compared here, so neither place nor size may change with the height.
    QCOMPARE(taller.fra_Command, a.fra_Command);
    QCOMPARE(taller.grd_MSFlex_FileChg, a.grd_MSFlex_FileChg);
    QCOMPARE(taller.fra_DirTo, a.fra_DirTo);
    QCOMPARE(taller.drv_Drive_01, a.drv_Drive_01);
  }
};

QTEST_APPLESS_MAIN(LayoutTest)
#include "layout_test.moc"
