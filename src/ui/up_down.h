#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace sorvel::ui {

/// An up-down spinner bound to a number box: a step rewrites the box's text, as typing would.
class UpDown : public QWidget {
  Q_OBJECT

 public:
  UpDown(QLineEdit* partner, int minimum, int maximum, QWidget* parent);

  /// One step up (+1) or down (-1). A text that is no number counts as the minimum.
  void Step(int direction);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLineEdit* partner_;
  int minimum_;
  int maximum_;
  QToolButton* up_;
  QToolButton* down_;
};

}  // namespace sorvel::ui
