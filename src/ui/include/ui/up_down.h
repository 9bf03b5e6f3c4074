#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace sorvel::ui {

/// An up-down spinner bound to a number box: a step rewrites the box's text, as typing would.
/// The arrows, the Up and Down keys in the box and the mouse wheel over either step alike.
class UpDown : public QWidget {
  Q_OBJECT

 public:
  UpDown(QLineEdit* partner, int minimum, int maximum, QWidget* parent);

  /// One step up (+1) or down (-1). A text that is no number counts as the minimum.
  void Step(int direction);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  /// The partner box's Up and Down keys; the wheel over the box and over the arrows.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  /// Steps once per notch of the wheel; a fine-grained wheel adds up to notches first.
  void Wheel(QWheelEvent* event);

  QLineEdit* partner_;
  int minimum_;
  int maximum_;
  QToolButton* up_;
  QToolButton* down_;
  int wheel_rest_ = 0;
};

}  // namespace sorvel::ui
