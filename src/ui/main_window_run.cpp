/*
 * Passes the copy commands on to the engine. StartClick stays inside CopyRun until the run ends,
 * and copy_running_ turns away a second start meanwhile; StopClick only sets a flag in the shared
 * state.
 */
#include <QRadioButton>

#include "core/failure.h"
#include "platform/path.h"
#include "ui/copy_host.h"
#include "ui/main_window.h"

namespace sorvel::ui {

void MainWindow::SetCtrlEnabled(bool enabled) {
  Trap(reporter_, u"frm_Main.SetCtrlEnabled", [&] { ui::SetCtrlEnabled(c_, enabled); });
}

void MainWindow::StartClick() {
  if (copy_running_ || unloaded_) return;
  copy_running_ = true;
  CopyRunOptions options;
  options.add_before = c_.opt_AddPosition[0]->isChecked();
  options.delimiter = platform::PathSeparator();
  CopyRun(state_, options, *copy_host_, *file_system_);
  copy_running_ = false;
}

void MainWindow::StopClick() {
  Trap(reporter_, u"frm_Main.cmd_Stop_Click", [&] { state_.va_int_Stop = kTrue; });
}

}  // namespace sorvel::ui
