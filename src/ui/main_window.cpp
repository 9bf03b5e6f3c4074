#include "ui/main_window.h"

#include <QCloseEvent>

#include "core/failure.h"
#include "platform/qt/app_info.h"
#include "ui/app_context.h"

namespace sorvel::ui {

MainWindow::MainWindow(ProgramState& state, AppContext& context)
    : state_(state), context_(context) {
  setObjectName(QStringLiteral("frm_Main"));
  Load();
}

void MainWindow::Load() {
  Trap(context_.Reporter(), u"frm_Main.Load", [&] {
    setWindowTitle(platform::ApplicationInfo().product_name);
    state_.va_int_Stop = kFalse;
  });
}

void MainWindow::closeEvent(QCloseEvent* event) {
  Unload();
  event->accept();
}

void MainWindow::Unload() {
  if (unloaded_) return;
  unloaded_ = true;
  Trap(context_.Reporter(), u"frm_Main.Unload", [&] { context_.SaveIni(state_); });
}

}  // namespace sorvel::ui
