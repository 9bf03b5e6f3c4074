#include "ui/step_progress_bar.h"

#include <QStyleOptionProgressBar>
#include <QStylePainter>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace sorvel::ui {

StepProgressBar::StepProgressBar(QWidget* parent) : QProgressBar(parent) {
  frame_.setSingleShot(true);
  // Whatever turns the event loop next (a message box's too) draws the frame held back.
  connect(&frame_, &QTimer::timeout, this, [this] {
    if (held_) AskFrame();
  });
}

void StepProgressBar::SetSteps(int minimum, int maximum, int value) {
  // Drawing held back by someone else stays so: the values only are set.
  const bool drawing = held_ || updatesEnabled();
  setUpdatesEnabled(false);
  setRange(minimum, maximum);
  setValue(value);
  if (!drawing) return;
  // A frame asked for and not drawn yet takes these steps along.
  const qint64 since = drawn_.isValid() ? drawn_.elapsed() : kFrameMs;
  if (asked_ || since >= kFrameMs) return AskFrame();
  held_ = true;
  if (!frame_.isActive()) frame_.start(static_cast<int>(kFrameMs - since));
}

void StepProgressBar::AskFrame() {
  frame_.stop();
  held_ = false;
  asked_ = true;
  // Drawing again asks for one repaint through the event queue.
  setUpdatesEnabled(true);
}

void StepProgressBar::SetPartOfStep(double part) {
  part = std::clamp(part, 0.0, 1.0);
  if (part == part_) return;
  part_ = part;
  update();
}

void StepProgressBar::ClearPartOfStep() {
  if (part_ < 0) return;
  part_ = -1;
  update();
}

void StepProgressBar::paintEvent(QPaintEvent* event) {
  asked_ = false;
  drawn_.start();
  if (part_ < 0 || maximum() <= minimum()) return QProgressBar::paintEvent(event);
  QStyleOptionProgressBar option;
  initStyleOption(&option);
  // The style draws whole numbers: the range is drawn in finer units, as many as fit an int.
  const int largest = std::max({std::abs(minimum()), std::abs(maximum()), 1});
  const int scale = std::max(1, std::min(1000, INT_MAX / largest - 1));
  const double drawn = std::clamp(value() - 1 + part_, static_cast<double>(minimum()),
                                  static_cast<double>(value()));
  option.minimum = minimum() * scale;
  option.maximum = maximum() * scale;
  option.progress = static_cast<int>(std::lround(drawn * scale));
  QStylePainter painter(this);
  painter.drawControl(QStyle::CE_ProgressBar, option);
}

}  // namespace sorvel::ui
