#include "ui/font_size.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>

namespace sorvel::ui {

FontSize::FontSize(const FontSizeWidgets& widgets, QObject* parent)
    : QObject(parent), w_(widgets) {
  ConnectSignals();
}

void FontSize::ConnectSignals() {
  for (const auto& [size, item] : w_.items) {
    connect(item, &QAction::triggered, this, [this, n = size] { Click(n); });
  }
}

void FontSize::CheckItem(int size) {
  for (int n = 8; n <= 24; ++n) {
    const auto item = w_.items.find(n);
    if (item != w_.items.end()) item->second->setChecked(n == size);
  }
}

void FontSize::Click(int size) {
  // Errors here are ignored: a control without a font is simply passed over.
  try {
    for (QWidget* w : w_.window->findChildren<QWidget*>()) {
      if (qobject_cast<QMenu*>(w) != nullptr || qobject_cast<QMenuBar*>(w) != nullptr) continue;
      QFont f = w->font();
      f.setPointSize(size);
      w->setFont(f);
    }
    // Heights that follow the font change at once; nothing else moves until the next resize.
    for (QComboBox* box : w_.window->findChildren<QComboBox*>()) {
      box->resize(box->width(), box->sizeHint().height());
    }
    CheckItem(size);
  } catch (...) {
  }
}

}  // namespace sorvel::ui
