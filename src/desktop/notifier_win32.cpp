#include <QGuiApplication>
#include <QWindow>
#include <cmath>
#include <memory>

#include "desktop/notifier.h"
#include "progress_pacer.h"
#include "system/win32.h"
#include "tray_notice.h"
// After windows.h, which it needs before it.
#include <shobjidl.h>

namespace sorvel::platform {
namespace {

// The taskbar button's progress, in thousandths of the run.
constexpr ULONGLONG kProgressSteps = 1000;

// The program's main window: the top-level window that is shown, as only the system's own
// platform has a taskbar button for it (the offscreen one's ids are no windows' handles).
HWND ShownWindow() {
  if (QGuiApplication::platformName() != QStringLiteral("windows")) return nullptr;
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->isVisible() && window->type() == Qt::Window) return reinterpret_cast<HWND>(window->winId());
  }
  return nullptr;
}

// Windows shows a tray icon's message as its own notification, and a run's progress on the
// window's taskbar button.
class TrayNotifier : public Notifier {
 public:
  TrayNotifier() : progress_([this](double part, bool visible) { SendProgress(part, visible); }) {}
  ~TrayNotifier() override {
    EndProgress();
    if (taskbar_) taskbar_->Release();
  }

  void Notify(Notice notice) override { tray_.Show(notice); }
  void ShowProgress(double part) override { progress_.Show(part); }
  void EndProgress() override { progress_.End(); }

 private:
  void SendProgress(double part, bool visible) {
    const HWND window = ShownWindow();
    if (!window || !Taskbar()) return;
    if (!visible) {
      taskbar_->SetProgressState(window, TBPF_NOPROGRESS);
      return;
    }
    taskbar_->SetProgressState(window, TBPF_NORMAL);
    taskbar_->SetProgressValue(window, static_cast<ULONGLONG>(std::lround(part * kProgressSteps)), kProgressSteps);
  }

  // Made on first use, on the window's thread, whose COM the windows platform has set up; a
  // system without the taskbar's interface shows no progress there.
  ITaskbarList3* Taskbar() {
    if (taskbar_ || asked_) return taskbar_;
    asked_ = true;
    void* made = nullptr;
    if (::CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3, &made) != S_OK) {
      return nullptr;
    }
    taskbar_ = static_cast<ITaskbarList3*>(made);
    if (taskbar_->HrInit() != S_OK) {
      taskbar_->Release();
      taskbar_ = nullptr;
    }
    return taskbar_;
  }

  TrayNotice tray_;
  ProgressPacer progress_;
  ITaskbarList3* taskbar_ = nullptr;
  bool asked_ = false;
};

}  // namespace

std::unique_ptr<Notifier> MakeDesktopNotifier() { return std::make_unique<TrayNotifier>(); }

}  // namespace sorvel::platform
