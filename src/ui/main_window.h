#pragma once

#include <QMainWindow>

#include "core/program_state.h"

namespace sorvel::ui {

class AppContext;

/// The program's one window, frm_Main.
class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  MainWindow(ProgramState& state, AppContext& context);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Load();
  void Unload();

  ProgramState& state_;
  AppContext& context_;
  bool unloaded_ = false;
};

}  // namespace sorvel::ui
