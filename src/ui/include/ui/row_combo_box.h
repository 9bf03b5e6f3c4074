#pragma once

#include <QComboBox>

namespace sorvel::ui {

/// A combo box that fits the design's rows: at the font it has when placed it is as high as the
/// design gives it, and its height follows its font from there as the style's own would.
class RowComboBox : public QComboBox {
  Q_OBJECT

 public:
  explicit RowComboBox(QWidget* parent = nullptr) : QComboBox(parent) {}

  /// Takes `height` pixels at the current font; taller fonts grow it by what they add.
  void FitHeight(int height);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 private:
  int trim_ = 0;  ///< what the style adds beyond the design, in pixels
};

}  // namespace sorvel::ui
