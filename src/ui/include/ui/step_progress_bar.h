#pragma once

#include <QElapsedTimer>
#include <QProgressBar>
#include <QTimer>

namespace sorvel::ui {

/// A progress bar that moves in whole steps and can also show how far the step it took last
/// has got: while a large file is copied, the bar fills the file's step in proportion to its
/// bytes. The value, the range and every signal stay those of the whole steps.
class StepProgressBar : public QProgressBar {
  Q_OBJECT

 public:
  explicit StepProgressBar(QWidget* parent = nullptr);

  /// Sets the range and the value at once; the bar is drawn anew at a later turn of the event
  /// loop, not at once as setValue() draws it, and at most once a frame: a run of many small
  /// steps sets thousands a second, and drawing each would cost the run a sixth of its time.
  void SetSteps(int minimum, int maximum, int value);
  /// Steps set closer together than this are drawn together.
  static constexpr int kFrameMs = 40;
  /// Draws the bar at value() - 1 + part (part from 0 to 1) instead of at value().
  void SetPartOfStep(double part);
  /// Draws the bar at value() again.
  void ClearPartOfStep();
  /// The part drawn, or a negative number when the bar shows its value.
  double part_of_step() const { return part_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Asks for the next frame: the bar is drawn at the next turn of the event loop.
  void AskFrame();

  double part_ = -1;
  bool held_ = false;   ///< drawing held back until the next frame is due
  bool asked_ = false;  ///< a frame asked for and not drawn yet
  QElapsedTimer drawn_;  ///< since the bar was last drawn
  QTimer frame_;         ///< the frame held back, while one is
};

}  // namespace sorvel::ui
