#include "ui/row_combo_box.h"

#include <algorithm>

namespace sorvel::ui {

void RowComboBox::FitHeight(int height) {
  trim_ = std::max(0, QComboBox::sizeHint().height() - height);
  resize(width(), sizeHint().height());
}

QSize RowComboBox::sizeHint() const {
  QSize size = QComboBox::sizeHint();
  size.rheight() -= trim_;
  return size;
}

QSize RowComboBox::minimumSizeHint() const {
  QSize size = QComboBox::minimumSizeHint();
  size.rheight() = std::max(0, size.height() - trim_);
  return size;
}

}  // namespace sorvel::ui
