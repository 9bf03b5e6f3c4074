#pragma once

#include <QLabel>

namespace sorvel::ui {

/// A right-aligned caption beside the control it names. Its text ends where that control
/// begins, and a text too wide for the label loses its start, never its end (the ":").
class CaptionLabel : public QLabel {
  Q_OBJECT

 public:
  CaptionLabel(const QString& caption, QWidget* parent);

  /// Pixels at the label's right edge that the control beside it covers.
  void SetRightInset(int pixels);
  int right_inset() const { return right_inset_; }

  /// The text as drawn: the whole caption when it fits, else its end after an ellipsis.
  QString ShownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect TextArea() const;

  int right_inset_ = 0;
};

}  // namespace sorvel::ui
