#include "ui/copy_run_part.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "core/failure.h"
#include "platform/path.h"
#include "platform/qt/app_info.h"
#include "platform/qt/qt_text.h"
#include "ui/message_box.h"

namespace sorvel::ui {

// The window's side of the run's questions, messages and progress.
class CopyRunPart::Host : public CopyHost {
 public:
  Host(CopyRunPart& part, platform::Shell& shell, QString help_path)
      : part_(part), shell_(shell), help_path_(std::move(help_path)) {}

  void Yield(YieldPoint) override {
    // Also inside a large file: the window repaints and a Stop click is seen, while the run
    // finishes the file before it stops.
    if (!part_.closed_) QCoreApplication::processEvents();
  }

  Answer AskQuestion(const std::u16string& text) override {
    if (part_.closed_) return Answer::kCancel;
    MessageBoxText message = Box(text, QMessageBox::Question);
    message.buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    message.default_button = QMessageBox::Yes;
    switch (ShowMessage(part_.w_.window, message)) {
      case QMessageBox::Yes: return Answer::kYes;
      case QMessageBox::No: return Answer::kNo;
      default: return Answer::kCancel;
    }
  }

  void ShowInfo(const std::u16string& text) override {
    if (!part_.closed_) ShowMessage(part_.w_.window, Box(text, QMessageBox::Information));
  }

  void FocusSelect() override {
    if (!part_.closed_) part_.hooks_.focus_select();
  }

  void SetProgress(const Progress& progress) override {
    if (part_.closed_) return;
    // The bar counts in whole steps; the run's values are whole numbers in practice.
    const auto whole = [](double v) { return static_cast<int>(std::lround(v)); };
    QProgressBar* bar = part_.w_.bar;
    bar->setRange(whole(progress.min), std::max(whole(progress.min), whole(progress.max)));
    bar->setValue(whole(progress.value));
  }

  void SetCtrlEnabled(bool enabled) override {
    if (!part_.closed_) part_.SetCtrlEnabled(enabled);
  }

  void RefreshFileList() override {
    if (!part_.closed_) part_.hooks_.refresh_file_list();
  }

  void ShowFileCount() override {
    if (!part_.closed_) part_.hooks_.show_file_count();
  }

  void EnterDestinationHistory() override {
    // After the close the settings are written; the history stays as they recorded it.
    if (!part_.closed_) part_.hooks_.enter_destination_history();
  }

  void ReportError(const FailureInfo& failure) override {
    if (!part_.closed_) part_.reporter_.ShowErrMsg(failure);
  }

 private:
  MessageBoxText Box(const std::u16string& text, QMessageBox::Icon icon) const {
    MessageBoxText message;
    message.text = platform::ToQ(text);
    message.title = platform::ApplicationInfo().title;
    message.icon = icon;
    message.buttons = QMessageBox::Ok;
    message.help_path = help_path_;
    message.help_shell = &shell_;
    return message;
  }

  CopyRunPart& part_;
  platform::Shell& shell_;
  QString help_path_;
};

CopyRunPart::CopyRunPart(ProgramState& state, const CopyRunWidgets& widgets, const CopyRunHooks& hooks,
                         ErrorReporter& reporter, platform::Shell& shell, FileSystem& fs,
                         QString help_path, QObject* parent)
    : QObject(parent), state_(state), w_(widgets), hooks_(hooks), reporter_(reporter), fs_(fs),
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
  CopyRequest request;
  request.source_folder = state_.va_str_Path;
  request.files = state_.va_ary_Files;
  request.destination = state_.va_str_DirTo;
  request.add_dir_str = state_.va_str_AddDirStr;
  request.add_before = hooks_.add_before();
  request.delimiter = platform::PathSeparator();
  request.failure_source = u"frm_Main.cmd_Start_Click";
  return request;
}

void CopyRunPart::StartClick() {
  if (running_ || closed_) return;
  running_ = true;
  last_result_ = CopyRun(TakeRequest(), state_.va_int_Stop, *host_, fs_);
  running_ = false;
}

void CopyRunPart::StopClick() {
  Trap(reporter_, u"frm_Main.cmd_Stop_Click", [&] { state_.va_int_Stop = kTrue; });
}

}  // namespace sorvel::ui
