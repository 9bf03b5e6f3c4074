/*
 * Steps the whole number in a line edit up or down between minimum_ and maximum_. The two buttons,
 * the Up and Down keys in the box and the wheel over any of them all end in Step. It reads the
 * box's text anew each time, so no second copy of the value can drift from it.
 */
#include "ui/up_down.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "desktop/qt_text.h"
#include "engine/text.h"

namespace sorvel::ui {

UpDown::UpDown(QLineEdit* partner, int minimum, int maximum, QWidget* parent)
    : QWidget(parent), partner_(partner), minimum_(minimum), maximum_(maximum),
      up_(new QToolButton(this)), down_(new QToolButton(this)) {
  for (auto [button, arrow, direction] : {std::tuple{up_, Qt::UpArrow, 1},
                                         std::tuple{down_, Qt::DownArrow, -1}}) {
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QToolButton::clicked, this, [this, d = direction] { Step(d); });
  }
  up_->setObjectName(QStringLiteral("up"));
  down_->setObjectName(QStringLiteral("down"));
  for (QWidget* w : {static_cast<QWidget*>(partner_), static_cast<QWidget*>(up_),
                     static_cast<QWidget*>(down_)}) {
    w->installEventFilter(this);
  }
}

void UpDown::Step(int direction) {
  // Rounded before the step and clamped after it: in a range of 0 to 10, 2.6 goes up to 4 and 50
  // goes down to 10. A text that is no number becomes the minimum itself, in either direction.
  const auto value = ReadAsNumber(platform::FromQ(partner_->text()));
  double current = value ? std::round(*value) : minimum_;
  current = std::clamp(current + direction, static_cast<double>(minimum_),
                       static_cast<double>(maximum_));
  if (!value) current = minimum_;
  partner_->setText(QString::number(static_cast<int>(current)));
}

bool UpDown::eventFilter(QObject* watched, QEvent* event) {
  if (watched != partner_ && watched != up_ && watched != down_) {
    return QWidget::eventFilter(watched, event);
  }
  if (event->type() == QEvent::KeyPress && watched == partner_) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Keypad arrows carry KeypadModifier, so it is ignored; with Shift, Ctrl or Alt held the key
    // is left to the box.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
      Step(key->key() == Qt::Key_Up ? 1 : -1);
      return true;
    }
  } else if (event->type() == QEvent::Wheel) {
    Wheel(static_cast<QWheelEvent*>(event));
    return true;
  }
  return false;
}

void UpDown::wheelEvent(QWheelEvent* event) { Wheel(event); }

void UpDown::Wheel(QWheelEvent* event) {
  event->accept();
  if (!isEnabled()) return;
  constexpr int kNotch = 120;
  // Fine wheels send parts of a notch, so the rest is carried over: two events of 80 make one step
  // and leave 40.
  wheel_rest_ += event->angleDelta().y();
  while (wheel_rest_ >= kNotch) {
    wheel_rest_ -= kNotch;
    Step(1);
  }
  while (wheel_rest_ <= -kNotch) {
    wheel_rest_ += kNotch;
    Step(-1);
  }
}

void UpDown::resizeEvent(QResizeEvent*) {
  const int half = height() / 2;
  up_->setGeometry(0, 0, width(), half);
  down_->setGeometry(0, half, width(), height() - half);
}

}  // namespace sorvel::ui
