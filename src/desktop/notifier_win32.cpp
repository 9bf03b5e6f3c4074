#include <memory>

#include "desktop/notifier.h"
#include "tray_notice.h"

namespace sorvel::platform {
namespace {

// Windows shows a tray icon's message as its own notification; the taskbar's progress is left
// to the window's own bar.
class TrayNotifier : public Notifier {
 public:
  void Notify(Notice notice) override { tray_.Show(notice); }
  void ShowProgress(double /*part*/) override {}
  void EndProgress() override {}

 private:
  TrayNotice tray_;
};

}  // namespace

std::unique_ptr<Notifier> MakeDesktopNotifier() { return std::make_unique<TrayNotifier>(); }

}  // namespace sorvel::platform
