#pragma once

#include <QProgressBar>

namespace sorvel::ui {

/// A progress bar that moves in whole steps and can also show how far the step it took last
/// has got: while a large file is copied, the bar fills the file's step in proportion to its
/// bytes. The value, the range and every signal stay those of the whole steps.
class StepProgressBar : public QProgressBar {
  Q_OBJECT

 public:
  using QProgressBar::QProgressBar;

  /// Sets the range and the value; the bar is drawn anew at the next turn of the event loop,
  /// not at once as setValue() draws it, so that a run of many small steps draws it once a turn.
  void SetSteps(int minimum, int maximum, int value);
  /// Draws the bar at value() - 1 + part (part from 0 to 1) instead of at value().
  void SetPartOfStep(double part);
  /// Draws the bar at value() again.
  void ClearPartOfStep();
  /// The part drawn, or a negative number when the bar shows its value.
  double part_of_step() const { return part_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double part_ = -1;
};

}  // namespace sorvel::ui
