// A Qt generic plugin that the window benchmark loads into the real program with
// QT_QPA_GENERIC_PLUGINS=sorvel_bench. It works the window as a user would (select all, press
// Start, or open a folder) and measures from inside the process what a user would feel: how long
// the run takes, the CPU time it costs, the longest time the event loop could not turn, and how
// often the progress bar repaints. The program itself is not changed by it.
//
// Environment:
//   SORVEL_BENCH_OUT    file the results are written to, one "key value" line each
//   SORVEL_BENCH_MODE   "copy" (select all, Start, wait for the end) or "open" (double-click
//                       the folder SORVEL_BENCH_OPEN in the folder list, then select all)
//   SORVEL_BENCH_FILES  the number of files the file list must show before the probe acts
//   SORVEL_BENCH_SET    "objectName=text;..." line edits set before anything else

#include <sys/resource.h>
#include <time.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGenericPlugin>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace {

// The system's monotonic clock, as perf stamps its samples with -k CLOCK_MONOTONIC.
double MonotonicSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

double CpuMs(const timeval& tv) { return static_cast<double>(tv.tv_sec) * 1e3 + static_cast<double>(tv.tv_usec) / 1e3; }

struct Cpu {
  double user_ms = 0;
  double sys_ms = 0;
  long faults = 0;  ///< minor page faults: memory touched for the first time
  static Cpu Now() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return {CpuMs(usage.ru_utime), CpuMs(usage.ru_stime), usage.ru_minflt};
  }
};

// The peak resident set of the process, from the kernel's own record.
long PeakRssKib() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').front().toLong();
  }
  return -1;
}

void Click(QWidget* w, const QPoint& at, QEvent::Type type = QEvent::MouseButtonRelease) {
  const QPointF local(at);
  const QPointF global(w->mapToGlobal(at));
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &press);
  if (type == QEvent::MouseButtonDblClick) {
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
    QMouseEvent twice(QEvent::MouseButtonDblClick, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &twice);
  }
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &release);
}

class BenchProbe : public QObject {
 public:
  BenchProbe(QString out, QString mode) : out_(std::move(out)), mode_(std::move(mode)) {
    clock_.start();
    want_files_ = qEnvironmentVariableIntValue("SORVEL_BENCH_FILES");
    // Every turn of the event loop runs due timers: the gaps between beats are the stalls.
    beat_.setTimerType(Qt::PreciseTimer);
    beat_.setInterval(1);
    connect(&beat_, &QTimer::timeout, this, [this] { Beat(); });
    beat_.start();
    poll_.setInterval(10);
    connect(&poll_, &QTimer::timeout, this, [this] { Poll(); });
    poll_.start();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == bar_ && event->type() == QEvent::Paint && measuring_) {
      paints_.push_back(clock_.nsecsElapsed());
      last_paint_ns_ = paints_.back();
    } else if (watched == start_ && event->type() == QEvent::Show && measuring_ && shown_ns_ < 0) {
      // The run shows Start again as the last step of its end sequence.
      shown_ns_ = clock_.nsecsElapsed();
    } else if (watched == start_ && event->type() == QEvent::Paint && shown_ns_ >= 0 && drawn_ns_ < 0) {
      drawn_ns_ = clock_.nsecsElapsed();
    } else if (watched == stop_ && event->type() == QEvent::Paint && measuring_ && locked_ns_ < 0) {
      // Stop in Start's place, drawn: the window shows that the run has begun.
      locked_ns_ = clock_.nsecsElapsed();
    }
    return false;
  }

 private:
  void Beat() {
    const qint64 now = clock_.nsecsElapsed();
    if (measuring_ && last_beat_ >= 0 && now - last_beat_ > longest_gap_) {
      longest_gap_ = now - last_beat_;
      longest_gap_end_ = now;
    }
    last_beat_ = now;
    // Inside a large file panel 1 names it: how long the bar goes unpainted then, apart from
    // the flush at the end, when there is nothing new to draw.
    if (measuring_ && panel1_ != nullptr && !panel1_->text().isEmpty()) {
      if (file_since_ < 0) file_since_ = now;
      longest_in_file_ = std::max(longest_in_file_, now - std::max(last_paint_ns_, file_since_));
    } else {
      file_since_ = -1;
    }
  }

  QWidget* Window() const {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top->objectName() == QStringLiteral("frm_Main") && top->isVisible()) return top;
    }
    return nullptr;
  }

  template <typename T>
  T* Find(const char* name) const {
    QWidget* window = Window();
    return window ? window->findChild<T*>(QLatin1String(name)) : nullptr;
  }

  // Waits for the window and its list; a box the run shows is answered with its default.
  void Poll() {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      Put("box", box->text().simplified().left(60).replace(u' ', u'_'));
      box->done(box->escapeButton() ? QMessageBox::Cancel : QMessageBox::Ok);
      return;
    }
    if (acted_) return;
    QWidget* window = Window();
    auto* files = Find<QListView>("fil_File_01");
    if (window == nullptr || files == nullptr || files->model() == nullptr) return;
    if (window_up_ns_ < 0) window_up_ns_ = clock_.nsecsElapsed();
    if (mode_ == QStringLiteral("open")) {
      acted_ = true;
      QTimer::singleShot(0, this, [this] { OpenFolder(); });
      return;
    }
    if (want_files_ > 0 && files->model()->rowCount() < want_files_) return;
    acted_ = true;
    // Out of this timer's slot: the run then turns the loop itself, as after a real click.
    QTimer::singleShot(0, this, [this] { CopyRun(); });
  }

  void ApplySettings() {
    const QString set = qEnvironmentVariable("SORVEL_BENCH_SET");
    for (const QString& pair : set.split(u';', Qt::SkipEmptyParts)) {
      const qsizetype eq = pair.indexOf(u'=');
      if (eq < 0) continue;
      if (auto* edit = Window()->findChild<QLineEdit*>(pair.left(eq))) edit->setText(pair.mid(eq + 1));
    }
    QCoreApplication::processEvents();
  }

  // Ctrl+A in the file list: select-all, the capture and the counts, as one key press.
  double SelectAll() {
    auto* files = Find<QListView>("fil_File_01");
    files->setFocus();
    const qint64 t0 = clock_.nsecsElapsed();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    QCoreApplication::sendEvent(files, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    QCoreApplication::sendEvent(files, &release);
    return Ms(clock_.nsecsElapsed() - t0);
  }

  void CopyRun() {
    ApplySettings();
    bar_ = Find<QProgressBar>("bar_ProgressBar_01");
    start_ = Find<QAbstractButton>("cmd_Start");
    stop_ = Find<QAbstractButton>("cmd_Stop");
    panel1_ = Find<QLabel>("bar_StatusBar_01_Panel(1)");
    bar_->installEventFilter(this);
    start_->installEventFilter(this);
    stop_->installEventFilter(this);
    Put("select_ms", SelectAll());
    Put("status", Find<QLabel>("bar_StatusBar_01_Panel(3)")->text().replace(u' ', u'_'));

    measuring_ = true;
    longest_gap_ = 0;
    last_beat_ = clock_.nsecsElapsed();
    const Cpu cpu0 = Cpu::Now();
    const qint64 t0 = clock_.nsecsElapsed();
    Put("t0_monotonic_s", MonotonicSeconds(), 6);
    Click(start_, start_->rect().center());
    const qint64 returned = clock_.nsecsElapsed();
    Put("returned_monotonic_s", MonotonicSeconds(), 6);
    // The user sees the end once Start is drawn again: after everything the click does (the
    // run, its flush, the end sequence, the log's end line), at the next turn of the loop.
    QElapsedTimer waited;
    waited.start();
    while (drawn_ns_ < 0 && waited.elapsed() < 10000) QCoreApplication::processEvents();
    // Start drawn while the click still ran (in a message box's loop): the end is the click's.
    const qint64 end_ns = std::max(returned, drawn_ns_);
    const Cpu end_cpu = Cpu::Now();
    measuring_ = false;
    Put("run_ms", Ms(end_ns - t0));
    Put("start_shown_ms", Ms(shown_ns_ - t0));
    Put("click_returned_ms", Ms(returned - t0));
    Put("locked_drawn_ms", locked_ns_ < 0 ? -1.0 : Ms(locked_ns_ - t0));
    Put("user_ms", end_cpu.user_ms - cpu0.user_ms);
    Put("sys_ms", end_cpu.sys_ms - cpu0.sys_ms);
    Put("run_faults", static_cast<double>(end_cpu.faults - cpu0.faults));
    Put("gap_ms", Ms(longest_gap_));
    Put("gap_end_ms", Ms(longest_gap_end_ - t0));
    Put("paints", static_cast<double>(paints_.size()));
    // The longest time the bar went unpainted while the run went on, from Start to its end.
    qint64 previous = t0;
    qint64 longest_unpainted = 0;
    for (qint64 at : paints_) {
      if (at > end_ns) break;
      longest_unpainted = std::max(longest_unpainted, at - previous);
      previous = at;
    }
    longest_unpainted = std::max(longest_unpainted, end_ns - previous);
    Put("paint_gap_ms", Ms(longest_unpainted));
    Put("file_paint_gap_ms", Ms(longest_in_file_));
    Finish();
  }

  // A double-click on the folder in the folder list, until the file list shows its files.
  void OpenFolder() {
    const QString target = qEnvironmentVariable("SORVEL_BENCH_OPEN");
    auto* folders = Find<QListWidget>("dir_Dir_01");
    auto* files = Find<QListView>("fil_File_01");
    QListWidgetItem* item = nullptr;
    for (int i = 0; i < folders->count(); ++i) {
      if (folders->item(i)->data(Qt::UserRole + 1).toString() == target) item = folders->item(i);
    }
    if (item == nullptr) {
      Put("error", QStringLiteral("no_folder_item"));
      return Finish();
    }
    folders->scrollToItem(item);
    const QRect place = folders->visualItemRect(item);
    measuring_ = true;
    longest_gap_ = 0;
    last_beat_ = clock_.nsecsElapsed();
    const qint64 t0 = clock_.nsecsElapsed();
    Click(folders->viewport(), place.center(), QEvent::MouseButtonDblClick);
    // The list may be read in steps: wait until it shows every file, the loop turning meanwhile.
    QElapsedTimer waited;
    waited.start();
    while ((files->model()->rowCount() < want_files_) && waited.elapsed() < 120000) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    files->viewport()->repaint();
    const qint64 shown = clock_.nsecsElapsed();
    Put("open_ms", Ms(shown - t0));
    Put("listed", static_cast<double>(files->model()->rowCount()));
    // A short while with the list shown and nothing to do: stalls from work left over count too.
    while (clock_.nsecsElapsed() - shown < 200'000'000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    Put("gap_ms", Ms(longest_gap_));
    Put("gap_end_ms", Ms(longest_gap_end_ - t0));
    measuring_ = false;
    std::vector<double> selects;
    for (int i = 0; i < 3; ++i) {
      files->clearSelection();
      QCoreApplication::processEvents();
      selects.push_back(SelectAll());
    }
    std::sort(selects.begin(), selects.end());
    Put("select_ms", selects[1]);
    Put("status", Find<QLabel>("bar_StatusBar_01_Panel(3)")->text().replace(u' ', u'_'));
    Finish();
  }

  void Finish() {
    Put("window_up_ms", Ms(window_up_ns_));
    Put("peak_rss_kib", static_cast<double>(PeakRssKib()));
    QFile file(out_);
    if (file.open(QIODevice::WriteOnly)) file.write(text_.toUtf8());
    file.close();
    beat_.stop();
    poll_.stop();
    // Closing the window ends the program as the close box does, settings written.
    QTimer::singleShot(0, qApp, [] {
      for (QWidget* top : QApplication::topLevelWidgets()) top->close();
      QCoreApplication::quit();
    });
  }

  static double Ms(qint64 ns) { return static_cast<double>(ns) / 1e6; }
  void Put(const char* key, double value, int decimals = 3) {
    text_ += QStringLiteral("%1 %2\n").arg(QLatin1String(key)).arg(value, 0, 'f', decimals);
  }
  void Put(const char* key, const QString& value) { text_ += QStringLiteral("%1 %2\n").arg(QLatin1String(key), value); }

  QString out_;
  QString mode_;
  QString text_;
  QElapsedTimer clock_;
  QTimer beat_;
  QTimer poll_;
  int want_files_ = 0;
  bool acted_ = false;
  bool measuring_ = false;
  qint64 last_beat_ = -1;
  qint64 longest_gap_ = 0;
  qint64 longest_gap_end_ = 0;  ///< when the longest gap ended
  qint64 window_up_ns_ = -1;
  qint64 shown_ns_ = -1;   ///< Start shown again by the end sequence
  qint64 drawn_ns_ = -1;   ///< Start drawn again after that
  qint64 locked_ns_ = -1;  ///< Stop first drawn after the press
  std::vector<qint64> paints_;
  QLabel* panel1_ = nullptr;
  qint64 last_paint_ns_ = -1;
  qint64 file_since_ = -1;        ///< since when panel 1 names a file, or -1
  qint64 longest_in_file_ = 0;
  QPointer<QProgressBar> bar_;
  QPointer<QAbstractButton> start_;
  QPointer<QAbstractButton> stop_;
};

class BenchProbePlugin : public QGenericPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "window_probe.json")

 public:
  QObject* create(const QString& key, const QString&) override {
    const QString out = qEnvironmentVariable("SORVEL_BENCH_OUT");
    if (key != QStringLiteral("sorvel_bench") || out.isEmpty()) return nullptr;
    return new BenchProbe(out, qEnvironmentVariable("SORVEL_BENCH_MODE", QStringLiteral("copy")));
  }
};

}  // namespace

#include "window_probe.moc"
