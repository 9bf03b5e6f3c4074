#include "ui/up_down.h"

#include <QLineEdit>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "engine/text.h"
#include "platform/qt/qt_text.h"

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
}

void UpDown::Step(int direction) {
  const auto value = ReadAsNumber(platform::FromQ(partner_->text()));
  double current = value ? std::round(*value) : minimum_;
  current = std::clamp(current + direction, static_cast<double>(minimum_),
                       static_cast<double>(maximum_));
  if (!value) current = minimum_;
  partner_->setText(QString::number(static_cast<int>(current)));
}

void UpDown::resizeEvent(QResizeEvent*) {
  const int half = height() / 2;
  up_->setGeometry(0, 0, width(), half);
  down_->setGeometry(0, half, width(), height() - half);
}

}  // namespace sorvel::ui
