// Times the source browser on one large folder beside `ls -1` on the same folder, in one run:
// opening the folder until the list is shown and sorted, select-all with its capture and counts,
// and the longest stretch for which the event loop could not run.

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/program_state.h"
#include "desktop/shell.h"
#include "desktop/volumes.h"
#include "listing/browsing.h"
#include "ui/drive_list.h"
#include "ui/file_list.h"
#include "ui/folder_list.h"
#include "ui/source_browser.h"

namespace {

using sorvel::ui::SourceBrowser;

// Stands in for the browser's error display: an error becomes a line on stderr and a count, so
// nothing waits for an answer during a timed step. The using declaration keeps the base class's
// other ShowErrMsg overloads visible, which the override would otherwise hide.
class CountingReporter : public sorvel::ErrorReporter {
 public:
  using ErrorReporter::ShowErrMsg;
  void ShowErrMsg(std::int32_t, const std::u16string&, const std::u16string& description,
                  const std::u16string&) override {
    std::fprintf(stderr, "error: %s\n", QString::fromStdU16String(description).toUtf8().constData());
    ++shown;
  }
  // Read once at the end of main, where any value above zero makes the exit status 1.
  int shown = 0;
};

// Needs at least one sample, since it dereferences the minimum; main keeps runs at 1 or more for
// this.
double Best(std::vector<double> v) { return *std::min_element(v.begin(), v.end()); }
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  // With an even count this is the upper of the two middle values: 4 samples give index 2, the
  // third smallest.
  return v[v.size() / 2];
}

// Wall time of a whole ls process, its start included. The output goes to the null device, so
// neither a terminal nor a pipe back to this process adds to the time.
double LsMs(const QString& folder) {
  QProcess ls;
  ls.setStandardOutputFile(QProcess::nullDevice());
  QElapsedTimer t;
  t.start();
  ls.start(QStringLiteral("ls"), {QStringLiteral("-1"), folder});
  // -1 means no time limit; the default limit of 30 seconds could end the wait early on a huge
  // folder.
  ls.waitForFinished(-1);
  return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// sendEvent delivers straight to the widget, whatever has the focus, and returns only after the
// handlers have run. A timer around this call therefore covers the work they do directly.
void SendCtrlA(QWidget* target) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
  QCoreApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
  QCoreApplication::sendEvent(target, &release);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: browser_bench FOLDER [RUNS]\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

  sorvel::ProgramState state;
  sorvel::InitValues(state);
  CountingReporter reporter;
  sorvel::platform::Shell shell;
  const sorvel::platform::SystemBrowsing browsing;
  const sorvel::platform::SystemVolumes volumes;
  QWidget window;
  auto* grid = new QGridLayout(&window);
  auto* drive = new sorvel::ui::DriveList(volumes);
  auto* dirs = new sorvel::ui::FolderList(browsing);
  auto* pattern = new QComboBox;
  pattern->setEditable(true);
  pattern->addItem(QStringLiteral("*.*"));
  auto* files = new sorvel::ui::FileList(browsing);
  auto* panel2 = new QLabel;
  auto* panel3 = new QLabel;
  grid->addWidget(drive, 0, 0);
  grid->addWidget(pattern, 0, 1);
  grid->addWidget(dirs, 1, 0);
  grid->addWidget(files, 1, 1);
  grid->addWidget(panel2, 2, 0);
  grid->addWidget(panel3, 2, 1);
  auto* info = new QPlainTextEdit(&window);
  info->hide();
  auto* info_label = new QLabel(&window);
  info_label->hide();
  window.resize(800, 600);
  window.show();

  sorvel::ui::SourceBrowserWidgets w{&window, drive, dirs, pattern, files,
                                     panel2,  panel3, info, info_label};
  sorvel::ui::SourceBrowserHooks hooks{[] {}, [] { QCoreApplication::processEvents(); }};
  // Declared after the window, the state and the other objects passed to it, so it is destroyed
  // before them.
  SourceBrowser browser(state, w, hooks, reporter, shell, browsing, volumes);
  // Handles the events left by showing the window, so that they do not fall into the first timed
  // run.
  QCoreApplication::processEvents();

  std::vector<double> ls_ms, open_ms, select_ms;
  for (int i = 0; i < runs; ++i) ls_ms.push_back(LsMs(folder));

  for (int i = 0; i < runs; ++i) {
    // Leaves the folder before each run, so that the timed setPath is a real change of folder and
    // not a repeat of the current one. The events of this step are drained before the timer
    // starts.
    dirs->setPath(QStringLiteral("/"));
    QCoreApplication::processEvents();
    QElapsedTimer t;
    t.start();
    dirs->setPath(folder);
    // repaint paints at once, whereas update would only queue the painting and leave it out of the
    // time.
    window.repaint();  // until the first rows are on screen
    open_ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
  }
  const int listed = files->count();

  for (int i = 0; i < runs; ++i) {
    files->clearSelection();
    QCoreApplication::processEvents();
    QElapsedTimer t;
    t.start();
    SendCtrlA(files);
    select_ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
  }
  // The array holds one entry more than the list has rows: 1000 listed files need a size of 1001.
  // Checked here, before the session below changes the selection.
  const bool captured_all = static_cast<int>(state.va_ary_Files.size()) == listed + 1;
  const QString counts = panel3->text();

  // The longest gap between two turns of the event loop over a session of typical steps.
  int next = 0;
  QElapsedTimer clock;
  clock.start();
  qint64 last = 0, longest = 0;
  QTimer beat;
  beat.setInterval(0);
  // A zero-interval timer fires whenever the loop comes round, so the time between two beats is
  // the time the loop was held. If a step starts just after a beat at 20 ms and runs for 80 ms,
  // the next beat comes at about 100 ms and records a gap of 80.
  QObject::connect(&beat, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    longest = std::max(longest, now - last);
    last = now;
  });
  // The order matters: each select-all follows a step that fills the list, and the last refresh
  // comes right after a select-all.
  const std::vector<std::function<void()>> steps = {
      [&] { dirs->setPath(QStringLiteral("/")); },
      [&] { dirs->setPath(folder); },
      [&] { SendCtrlA(files); },
      [&] { files->clearSelection(); },
      [&] { pattern->setEditText(QStringLiteral("*1?.*")); },
      [&] { pattern->setEditText(QStringLiteral("*.*")); },
      [&] { SendCtrlA(files); },
      [&] { browser.RefreshFileList(); },
  };
  QEventLoop loop;

  QTimer stepper;
  stepper.setInterval(20);
  QObject::connect(&stepper, &QTimer::timeout, [&] {
    // Ticks one to eight run the eight steps; the ninth quits, which leaves the loop time to beat
    // after the last step.
    if (next == static_cast<int>(steps.size())) return loop.quit();
    steps[static_cast<std::size_t>(next++)]();
  });
  // Set again just before the loop starts, so that building the steps and timers does not count as
  // a gap.
  last = clock.nsecsElapsed();
  beat.start();
  stepper.start();
  loop.exec();
  const double stall_ms = static_cast<double>(longest) / 1e6;

  const double ls = Best(ls_ms);
  std::printf("folder: %s (%d files listed), best of %d runs\n", argv[1], listed, runs);
  std::printf("%-34s %10s %10s %12s\n", "step", "best ms", "median ms", "target");
  std::printf("%-34s %10.1f %10.1f %12s\n", "ls -1 (reference)", ls, Median(ls_ms), "");
  std::printf("%-34s %10.1f %10.1f %12s   ratio %.2f x ls\n", "open folder, list shown and sorted",
              Best(open_ms), Median(open_ms), "<= 3 x ls", Best(open_ms) / ls);
  std::printf("%-34s %10.1f %10.1f %12s   ratio %.2f x ls\n", "select all + capture + count",
              Best(select_ms), Median(select_ms), "< 50 ms", Best(select_ms) / ls);
  std::printf("%-34s %10.1f %10s %12s   ratio %.2f x ls\n", "longest event-loop stall", stall_ms,
              "", "< 100 ms", stall_ms / ls);
  std::printf("captured %s, status \"%s\", errors %d\n", captured_all ? "all" : "NOT ALL",
              counts.toUtf8().constData(), reporter.shown);
  // Only the capture and the error count decide the status; a missed time target shows in the
  // table but does not fail the run.
  return captured_all && reporter.shown == 0 ? 0 : 1;
}
