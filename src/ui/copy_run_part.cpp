#include "ui/copy_run_part.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <filesystem>
#include <functional>
#include <thread>
#include <utility>

#include "core/failure.h"
#include "desktop/app_info.h"
#include "desktop/notifier.h"
#include "desktop/qt_text.h"
#include "engine/run_messages.h"
#include "engine/run_summary.h"
#include "records/run_records.h"
#include "system/path.h"
#include "system/system_path.h"
#include "ui/destination_row.h"
#include "ui/log_beside.h"
#include "ui/message_box.h"
#include "ui/source_browser.h"
#include "ui/status_texts.h"
#include "ui/step_progress_bar.h"

namespace sorvel::ui {

namespace {

// The handler a run's failure is reported under.
constexpr char16_t kStartClick[] = u"frm_Main.cmd_Start_Click";
// A file larger than this shows its name and bytes in status bar panel 1 while it is copied.
constexpr std::uint64_t kFileShownAbove = std::uint64_t{4} << 20;
// The bar and panel 1 follow a file's bytes this often: smooth to the eye, and drawing them at
// every report (each 5 ms) would cost the copy a tenth of its time.
constexpr qint64 kFileShownEveryNs = 25'000'000;
// Where the whole run stands is redrawn at most this often: a few times a second reads well.
constexpr qint64 kStandingShownEveryNs = 250'000'000;
// The speed is taken over about this span of the run's latest bytes.
constexpr qint64 kSpeedSpanNs = 5'000'000'000;
// A speed from less than this is too unsteady to show.
constexpr qint64 kShortestSpeedSpanNs = 1'000'000'000;

// The bytes of a source as the run will copy them: a regular file's size, else nothing.
std::uint64_t SourceBytes(const std::u16string& path) {
  const std::optional<std::string> system_path = platform::SystemPath(path);
  if (!system_path) return 0;
  // One lookup: anything but a regular file is an error here.
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(std::filesystem::path(*system_path), error);
  return error ? 0 : static_cast<std::uint64_t>(size);
}

// Looks up the sizes of a run's sources on a thread of its own, in the run's order, so that a
// run of many small files starts as soon as without it and the window's thread looks up only a
// source the thread has not reached yet. The total is known once every source was looked at.
class SourceSizes {
 public:
  explicit SourceSizes(std::vector<std::u16string> sources)
      : sources_(std::move(sources)), sizes_(sources_.size()), thread_([this](const std::stop_token& stop) {
          std::uint64_t total = 0;
          for (std::size_t i = 0; i < sources_.size(); ++i) {
            if (stop.stop_requested()) return;
            sizes_[i] = SourceBytes(sources_[i]);
            total += sizes_[i];
            looked_at_.store(i + 1, std::memory_order_release);
          }
          total_.store(total, std::memory_order_relaxed);
          known_.store(true, std::memory_order_release);
        }) {}

  /// The size of the `index`th source.
  std::uint64_t size(std::size_t index) const {
    if (index >= sources_.size()) return 0;
    if (index < looked_at_.load(std::memory_order_acquire)) return sizes_[index];
    return SourceBytes(sources_[index]);
  }

  std::optional<std::uint64_t> total() const {
    if (!known_.load(std::memory_order_acquire)) return std::nullopt;
    return total_.load(std::memory_order_relaxed);
  }

 private:
  const std::vector<std::u16string> sources_;
  std::vector<std::uint64_t> sizes_;  ///< each written once, before looked_at_ counts it
  std::atomic<std::size_t> looked_at_{0};
  std::atomic<std::uint64_t> total_{0};
  std::atomic<bool> known_{false};
  std::jthread thread_;  // last: it stops and is joined before the values go
};

// Turns the event loop at most once per interval. Qt 6 cannot tell cheaply whether input waits,
// so a yield sooner than that delivers only the calls queued meanwhile, which costs a lock when
// there are none: a Stop click or a repaint waits at most the interval and one step of the run.
// A queued call that ran may have caused more (a signal raised, a window closed): the loop turns
// again at once after it.
class EventTurns : public QObject {
 public:
  // A frame at 60 Hz: a click waits no longer than a screen takes to show it, and the bar draws
  // at most every 40 ms anyway.
  static constexpr qint64 kIntervalNs = 16'000'000;

  /// `before_events` runs before anything the loop delivers could look at the window.
  explicit EventTurns(std::function<void()> before_events) : before_events_(std::move(before_events)) {}

  /// While a run goes on, the calls delivered are noticed.
  void Begin() { QCoreApplication::instance()->installEventFilter(this); }
  void End() { QCoreApplication::instance()->removeEventFilter(this); }

  /// `queued`: deliver the calls queued meanwhile also between turns. Yields without it come by
  /// the ten thousand (numbers known taken, a few nanoseconds of work each), so while they come
  /// that fast the clock is read once per stride of them (reading it cost the run 2-3 ms).
  void Yield(bool queued) {
    if (!queued && ++uncounted_ < stride_) return;
    if (since_.isValid()) {
      const qint64 now = since_.nsecsElapsed();
      // A stride that held a lookup or any other system call ends: its next yields count singly.
      const bool cheap = !queued && now - read_ns_ < static_cast<qint64>(uncounted_) * kCheapYieldNs;
      stride_ = cheap ? std::min(stride_ * 2, kLongestStride) : 1;
      uncounted_ = 0;
      read_ns_ = now;
      if (now < kIntervalNs) {
        if (!queued) return;
        delivered_ = false;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        if (!delivered_) return;
      }
    }
    Turn();
  }
  void Turn() {
    before_events_();
    delivered_ = false;
    QCoreApplication::processEvents();
    // What a queued call caused (a signal raised, a socket written) waits for the next poll.
    if (delivered_) QCoreApplication::processEvents();
    since_.start();
    read_ns_ = 0;
    uncounted_ = 0;
    stride_ = 1;
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MetaCall) {
      before_events_();
      delivered_ = true;
    }
    return false;
  }

 private:
  // Less than a system call costs: the yields of a stride this fast did no I/O between them.
  static constexpr qint64 kCheapYieldNs = 500;
  static constexpr int kLongestStride = 256;

  std::function<void()> before_events_;
  QElapsedTimer since_;
  qint64 read_ns_ = 0;  ///< the clock's last reading, since the last turn
  int stride_ = 1;      ///< yields per clock reading
  int uncounted_ = 0;   ///< yields since the clock's last reading
  bool delivered_ = false;
};

// Disables the commands while it lives and gives each back the state it had, so that no path
// out of a run (its end, a failure, the window closing, an exception) leaves them locked.
class CommandLock {
 public:
  explicit CommandLock(const std::vector<QAction*>& commands) {
    for (QAction* command : commands) {
      held_.emplace_back(command, command->isEnabled());
      command->setEnabled(false);
    }
  }
  ~CommandLock() {
    for (const auto& [command, enabled] : held_) command->setEnabled(enabled);
  }
  CommandLock(const CommandLock&) = delete;
  CommandLock& operator=(const CommandLock&) = delete;

 private:
  std::vector<std::pair<QAction*, bool>> held_;
};

}  // namespace

// The window's side of the run's events and question, and its message boxes.
class CopyRunPart::Host : public RunEvents, public RunQuestions {
 public:
  Host(CopyRunPart& part, platform::Shell& shell, QString help_path)
      : part_(part), shell_(shell), help_path_(std::move(help_path)), turns_([this] { ShowBar(); }) {}

  /// A run begins or ends: between the two, the calls delivered by a yield are noticed.
  void BeginRun() { turns_.Begin(); }
  void EndRun() { turns_.End(); }
  /// The bar as the run last set it.
  const Progress& bar() const { return bar_; }

  void RunBegins(const CopyRequest& request) override {
    if (part_.closed_) return;
    part_.SetCtrlEnabled(false);
    if (part_.state_.options.file_progress) BeginStanding(request);
    // The bar still holds the last run's end until the run sets it.
    taskbar_ = part_.parts_.taskbar;
    if (taskbar_) taskbar_->ShowProgress(0.0);
  }

  void RunEnds(const CopyRunResult& result) override {
    ShowBar();
    // Before the end sequence, whose flashes of the bar are not the run's progress.
    if (taskbar_) taskbar_->EndProgress();
    taskbar_ = nullptr;
    EndStanding();
    part_.RunEnds(result);
  }

  void FileDone(const FileResult& file) override {
    if (!standing_on_) return;
    ++standing_.files_done;
    // A large file's size came with its bytes; a small one's was looked up beside the run.
    if (file_bytes_total_) {
      bytes_before_file_ += *file_bytes_total_;
    } else if (file.slot < slot_index_.size()) {
      bytes_before_file_ += source_sizes_->size(slot_index_[file.slot]);
    }
    file_bytes_total_.reset();
    standing_.bytes_done = bytes_before_file_;
    // The last file done is shown at once: the copies' flush may take a while yet.
    ShowStanding(standing_.files_done == standing_.files_all);
  }

  /// Stop was clicked: while a run goes on, panel 1 says that it is stopping.
  void Stopping() {
    if (!standing_on_ || part_.closed_) return;
    stopping_ = true;
    ShowPanel();
  }

  void Yield(YieldPoint where) override {
    // Also inside a large file: the window repaints and a Stop click is seen, while the run
    // finishes the file before it stops.
    if (part_.closed_) return;
    part_.ShowLateLogFailure();
    const bool file_ended = where != YieldPoint::kInsideFile && file_reported_;
    if (where != YieldPoint::kInsideFile) {
      EndFileProgress();
      file_reported_ = false;
    }
    if (standing_on_) ShowStanding(false);
    // The end sequence's flashes of the bar are each shown. Inside a file the reports come at
    // most every 5 ms anyway, and a close drops the file in hand: each report turns the loop,
    // and so does the checkpoint after such a file, so that what came meanwhile is seen
    // before the next file.
    if (where == YieldPoint::kEndSequence || where == YieldPoint::kInsideFile || file_ended) {
      turns_.Turn();
    } else {
      // The numbers of a search come by the thousand, most known taken from a listing: between
      // turns they cost a clock read each.
      turns_.Yield(where != YieldPoint::kNumberTaken);
    }
  }

  void FileStarted(const std::u16string& source) override {
    const std::size_t cut = source.rfind(platform::PathSeparator());
    // Into the buffer of the file before: a file costs no allocation for a name rarely shown.
    file_name_.assign(source, cut == std::u16string::npos ? 0 : cut + 1);
  }

  void FileBytes(std::uint64_t done, std::uint64_t total) override {
    if (part_.closed_) return;
    file_reported_ = true;
    ShowTaskbar(total == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(total));
    // Without the option the bar keeps its whole steps and panel 1 stays empty, as designed.
    if (!part_.state_.options.file_progress) return;
    if (standing_on_) {
      file_bytes_total_ = total;
      standing_.bytes_done = bytes_before_file_ + done;
      ShowStanding(false);
    }
    if (shown_.isValid() && shown_.nsecsElapsed() < kFileShownEveryNs && done < total) return;
    shown_.start();
    part_.w_.bar->SetPartOfStep(total == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(total));
    if (total > kFileShownAbove) {
      file_text_ = FileProgressText(file_name_, done, total);
      ShowPanel();
    }
  }

  Answer MissingDestination(const std::u16string& destination) override {
    if (part_.closed_) return Answer::kCancel;
    ShowBar();
    MessageBoxText message = Box(MissingDestinationText(destination), QMessageBox::Question);
    message.buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    message.default_button = QMessageBox::Yes;
    switch (ShowMessage(part_.w_.window, message)) {
      case QMessageBox::Yes: return Answer::kYes;
      case QMessageBox::No: return Answer::kNo;
      default: return Answer::kCancel;
    }
  }

  /// An information box with OK and Help, titled with the application's title.
  void ShowInfo(const std::u16string& text) {
    if (!part_.closed_) ShowMessage(part_.w_.window, Box(text, QMessageBox::Information));
  }

  void ProgressChanged(const Progress& progress) override {
    bar_ = progress;
    if (part_.closed_) return;
    ShowTaskbar(0.0);
    EndFileProgress();
    // A run of small files sets a step for each, and setting the bar's value costs thousands of
    // instructions (its style, its text, an accessibility event): the bar takes the step once
    // something could see it (ShowBar).
    bar_behind_ = true;
  }

  /// Sets the bar at once, for the end sequence, each of whose values is the bar's.
  void SetBar(const Progress& progress) {
    ProgressChanged(progress);
    ShowBar();
  }

  /// The bar takes the run's last step: before the event loop turns or delivers a queued call,
  /// before a message box, and at the run's end. Until then nothing can tell it lags.
  void ShowBar() {
    if (!bar_behind_ || part_.closed_) return;
    bar_behind_ = false;
    // The bar counts in whole steps; the run's values are whole numbers in practice.
    const auto whole = [](double v) { return static_cast<int>(std::lround(v)); };
    part_.w_.bar->SetSteps(whole(bar_.min), std::max(whole(bar_.min), whole(bar_.max)), whole(bar_.value));
  }

 private:
  MessageBoxText Box(const std::u16string& text, QMessageBox::Icon icon) const {
    MessageBoxText message;
    // Names that are not UTF-8 are shown decoded, as the lists show them.
    message.text = platform::ToDisplayQ(text);
    message.title = platform::ApplicationInfo().title;
    message.icon = icon;
    message.buttons = QMessageBox::Ok;
    message.help_path = help_path_;
    message.help_shell = &shell_;
    return message;
  }

  // At a checkpoint the bar shows its value and panel 1 is empty again, as designed; with the
  // whole run shown, it shows only that.
  void EndFileProgress() {
    shown_.invalidate();
    part_.w_.bar->ClearPartOfStep();
    if (!file_text_.empty()) {
      file_text_.clear();
      ShowPanel();
    }
  }

  void BeginStanding(const CopyRequest& request) {
    std::vector<std::u16string> sources;
    slot_index_.assign(request.files.size(), 0);
    for (std::size_t slot = 0; slot < request.files.size(); ++slot) {
      if (request.files[slot].empty()) continue;
      slot_index_[slot] = sources.size();
      sources.push_back(platform::JoinPath(request.source_folder, request.files[slot]));
    }
    standing_ = RunStanding{};
    standing_.files_all = sources.size();
    source_sizes_ = std::make_unique<SourceSizes>(std::move(sources));
    bytes_before_file_ = 0;
    file_bytes_total_.reset();
    samples_.clear();
    run_clock_.start();
    standing_on_ = true;
    stopping_ = false;
    ShowStanding(true);
  }

  void EndStanding() {
    if (!standing_on_) return;
    standing_on_ = false;
    stopping_ = false;
    source_sizes_.reset();
    standing_text_.clear();
    file_text_.clear();
    if (!part_.closed_) ShowPanel();
  }

  // The whole run's text, redrawn when `now`, when the total has become known, or when its
  // interval has passed.
  void ShowStanding(bool now) {
    const std::optional<std::uint64_t> bytes_all = source_sizes_ ? source_sizes_->total() : std::nullopt;
    now = now || bytes_all.has_value() != standing_.bytes_all.has_value();
    standing_.bytes_all = bytes_all;
    const qint64 at = run_clock_.nsecsElapsed();
    if (!now && standing_shown_.isValid() && standing_shown_.nsecsElapsed() < kStandingShownEveryNs) return;
    standing_shown_.start();
    samples_.push_back({at, standing_.bytes_done});
    while (samples_.size() > 2 && at - samples_[1].at_ns >= kSpeedSpanNs) samples_.pop_front();
    const Sample& first = samples_.front();
    standing_.bytes_per_second.reset();
    if (at - first.at_ns >= kShortestSpeedSpanNs) {
      standing_.bytes_per_second =
          static_cast<double>(standing_.bytes_done - first.bytes) * 1e9 / static_cast<double>(at - first.at_ns);
    }
    standing_text_ = RunStandingText(standing_);
    ShowPanel();
  }

  // The taskbar entry counts the steps done: the bar's value counts the step begun too, and
  // inside a large file the part of that step done is known.
  void ShowTaskbar(double in_step) {
    if (!taskbar_ || part_.closed_) return;
    const double steps = bar_.max - bar_.min;
    const double done = std::max(bar_.value - bar_.min - 1.0, 0.0) + in_step;
    taskbar_->ShowProgress(steps > 0 ? done / steps : 0.0);
  }

  // Panel 1 from its parts: the stop under way, else the whole run, then the large file in hand;
  // what does not fit is cut from the end, and the whole run matters more.
  void ShowPanel() {
    if (part_.closed_) return;
    std::u16string text;
    if (stopping_) {
      text = RunStoppingText();
    } else {
      text = standing_text_;
      if (!text.empty() && !file_text_.empty()) text += u"  ";
      text += file_text_;
    }
    if (text.empty() && !panel_shown_) return;
    part_.w_.panel1->setText(platform::ToQ(text));
    panel_shown_ = !text.empty();
  }

  struct Sample {
    qint64 at_ns = 0;
    std::uint64_t bytes = 0;
  };

  CopyRunPart& part_;
  platform::Shell& shell_;
  QString help_path_;
  Progress bar_;
  bool bar_behind_ = false;  ///< the bar has not taken bar_ yet
  EventTurns turns_;
  platform::Notifier* taskbar_ = nullptr;  ///< while a run goes on
  QElapsedTimer shown_;  ///< since the file's progress was last shown
  std::u16string file_name_;
  bool panel_shown_ = false;
  bool file_reported_ = false;  ///< the file being copied has reported its bytes
  std::u16string file_text_;      ///< the large file in hand, while it is shown
  // Where the whole run stands, shown with the option to show a file's progress.
  bool standing_on_ = false;
  bool stopping_ = false;
  RunStanding standing_;
  std::u16string standing_text_;
  std::unique_ptr<SourceSizes> source_sizes_;
  std::vector<std::size_t> slot_index_;  ///< each captured slot's place among the sources
  std::uint64_t bytes_before_file_ = 0;                ///< of the files done
  std::optional<std::uint64_t> file_bytes_total_;      ///< the size the file in hand reported
  std::deque<Sample> samples_;                         ///< bytes done, over the latest seconds
  QElapsedTimer run_clock_;
  QElapsedTimer standing_shown_;
};

CopyRunPart::CopyRunPart(ProgramState& state, const CopyRunWidgets& widgets, const CopyRunParts& parts,
                         ErrorReporter& reporter, platform::Shell& shell, FileSystem& fs,
                         const platform::RunRecords& records, QString help_path, QObject* parent)
    : QObject(parent), state_(state), w_(widgets), parts_(parts), reporter_(reporter), fs_(fs), records_(records),
      host_(std::make_unique<Host>(*this, shell, std::move(help_path))) {
  ConnectSignals();
}

CopyRunPart::~CopyRunPart() = default;

void CopyRunPart::ConnectSignals() {
  connect(w_.start, &QPushButton::clicked, this, [this] { StartClick(); });
  connect(w_.stop, &QPushButton::clicked, this, [this] { StopClick(); });
}

void CopyRunPart::SetCtrlEnabled(bool enabled) {
  Trap(reporter_, u"frm_Main.SetCtrlEnabled", [&] {
    for (QWidget* input : w_.inputs) input->setEnabled(enabled);
    if (enabled) {
      w_.start->show();
      w_.stop->hide();
    } else {
      w_.start->hide();
      w_.stop->setGeometry(w_.start->geometry());
      w_.stop->show();
      w_.stop->raise();
    }
  });
}

void CopyRunPart::WindowClosed() {
  closed_ = true;
  if (!running_) return;
  // The program ends promptly: the file in hand is dropped (its copy has no name yet), those
  // committed stay, and the run leaves its loop without touching a widget.
  state_.va_int_Stop = kTrue;
  fs_.Cancel();
}

CopyRequest CopyRunPart::TakeRequest() const {
  return MakeCopyRequest(state_, parts_.naming(), state_.options, platform::PathSeparator());
}

std::unique_ptr<platform::RunRecorder> CopyRunPart::StartLog(const CopyRequest& request,
                                                             const RunRecordOptions& recording) {
  // A log that fails is reported once and left; the copies go on. Once the window is gone,
  // nothing is shown. Its lines are written on a thread of their own: a failure there waits for
  // the window's thread.
  const auto failed = [this](int saved_errno) {
    try {
      FailureInfo failure = DescribeCurrentException(kStartClick, saved_errno);
      if (QThread::currentThread() != thread()) {
        const std::lock_guard lock(late_mutex_);
        late_failure_ = std::move(failure);
        late_failed_.store(true, std::memory_order_release);
        return;
      }
      if (!closed_) reporter_.ShowErrMsg(failure);
    } catch (...) {
    }
  };
  std::unique_ptr<platform::RunRecorder> recorder;
  if (recording.log && !request.destination.empty()) {
    Trap(reporter_, kStartClick,
         [&] { recorder = records_.StartLog(recording.log_runs, request, parts_.naming(), failed); });
  }
  // Without a log the recorder records nothing.
  if (!recorder) recorder = std::make_unique<platform::RunRecorder>(nullptr, failed);
  return recorder;
}

void CopyRunPart::ShowLateLogFailure() {
  if (!late_failed_.load(std::memory_order_acquire)) return;
  std::optional<FailureInfo> failure;
  {
    const std::lock_guard lock(late_mutex_);
    failure = std::exchange(late_failure_, std::nullopt);
    late_failed_.store(false, std::memory_order_relaxed);
  }
  if (!failure || closed_) return;
  // The box's loop draws the window: the bar shows the run's step in it.
  host_->ShowBar();
  try {
    reporter_.ShowErrMsg(*failure);
  } catch (...) {
  }
}

void CopyRunPart::RunEnds(const CopyRunResult& result) {
  if (!closed_ && parts_.ended) {
    Trap(reporter_, kStartClick, [&] {
      parts_.ended(EndedRun{result, run_destination_, run_log_path_,
                            std::chrono::nanoseconds(run_clock_.nsecsElapsed())});
    });
  }
  switch (result.end) {
    case RunEnd::kNoDestination:
      host_->ShowInfo(NoDestinationText());
      if (!closed_) {
        w_.dir_to->setFocus(Qt::OtherFocusReason);
        w_.select->setFocus(Qt::OtherFocusReason);
      }
      return;
    case RunEnd::kFailed:
      // The end sequence does not run: the list, the counts, the bar and the history stay.
      if (closed_) return;
      SetCtrlEnabled(true);
      if (result.failure) {
        FailureInfo failure = *result.failure;
        failure.source = kStartClick;
        try {
          reporter_.ShowErrMsg(failure);
        } catch (...) {
        }
      }
      return;
    case RunEnd::kCreationFailed:
      host_->ShowInfo(CreationFailedText());
      break;
    case RunEnd::kCompleted:
    case RunEnd::kStopped:
    case RunEnd::kCancelled:
      break;
  }
  EndSequence(host_->bar());
  const std::u16string no_name = NoNameText(result);
  if (!no_name.empty()) host_->ShowInfo(no_name);
}

void CopyRunPart::EndSequence(const Progress& bar) {
  if (!closed_) parts_.browser->RefreshFileList();
  if (!closed_) parts_.browser->ShowFileCount();
  const auto set_value = [&](double value) { host_->SetBar(Progress{bar.min, bar.max, value}); };
  set_value(bar.min);
  host_->Yield(YieldPoint::kEndSequence);
  set_value(bar.max);
  set_value(bar.min);
  host_->Yield(YieldPoint::kEndSequence);
  set_value(bar.max);
  set_value(bar.min);
  host_->Yield(YieldPoint::kEndSequence);
  // After the close the settings are written; the history stays as they recorded it.
  if (!closed_) parts_.destination->LostFocus();
  if (!closed_) SetCtrlEnabled(true);
  if (state_.va_int_Stop == kTrue) state_.va_int_Stop = kFalse;
}

void CopyRunPart::StartClick() {
  if (running_ || closed_) return;
  running_ = true;
  run_clock_.start();
  const RunRecordOptions recording = state_.run_record;
  QString log_path;
  {
    // The menus are not the design's inputs: they are locked here, beside SetCtrlEnabled's order.
    const CommandLock locked(w_.commands);
    if (recording.summary) w_.panel1->clear();
    const CopyRequest request = TakeRequest();
    const std::unique_ptr<platform::RunRecorder> recorder = StartLog(request, recording);
    run_destination_ = request.destination;
    run_log_path_ = recorder->path();
    // The log's end line follows the window's end, as its message boxes are answered; its lines
    // before are written beside the run.
    std::optional<LogBeside> beside;
    RunEvents* log = recorder.get();
    // Each batch the thread takes is written in one go, not a line at a time.
    if (!recorder->path().empty()) {
      recorder->Gather();
      log = &beside.emplace(*recorder, [&written = *recorder] { written.Flush(); });
    }
    RunEventsFanOut events{host_.get(), log};
    host_->BeginRun();
    last_result_ = CopyRun(request, state_.va_int_Stop, events, *host_, fs_);
    host_->EndRun();
    ShowLateLogFailure();
    if (last_result_->failure) last_result_->failure->source = kStartClick;
    log_path = QString::fromStdString(recorder->path());
    running_ = false;
  }
  if (closed_) return;
  if (recording.summary) w_.panel1->setText(platform::ToQ(RunSummaryText(*last_result_)));
  emit RunEnded(log_path);
}

void CopyRunPart::StopClick() {
  Trap(reporter_, u"frm_Main.cmd_Stop_Click", [&] { state_.va_int_Stop = kTrue; });
  host_->Stopping();
}

}  // namespace sorvel::ui
