#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>

#include "ui/main_window.h"

namespace sorvel::ui {

void MainWindow::CheckFontSizeItem(int size) {
  for (int n = 8; n <= 24; ++n) {
    const auto item = c_.mnu_FontSize_Size.find(n);
    if (item != c_.mnu_FontSize_Size.end()) item->second->setChecked(n == size);
  }
}

void MainWindow::FontSizeClick(int size) {
  // Errors here are ignored: a control without a font is simply passed over.
  try {
    for (QWidget* w : findChildren<QWidget*>()) {
      if (qobject_cast<QMenu*>(w) != nullptr || qobject_cast<QMenuBar*>(w) != nullptr) continue;
      QFont f = w->font();
      f.setPointSize(size);
      w->setFont(f);
    }
    // Heights that follow the font change at once; nothing else moves until the next resize.
    for (QComboBox* box : findChildren<QComboBox*>()) {
      box->resize(box->width(), box->sizeHint().height());
    }
    CheckFontSizeItem(size);
  } catch (...) {
  }
}

}  // namespace sorvel::ui
