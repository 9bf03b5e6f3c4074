/*
 * Draws a right-aligned caption that keeps its end and loses its beginning when room is short. The
 * inset narrows the area that both the shortening and the painting use.
 */
#include "ui/caption_label.h"

#include <QPainter>
#include <QStyle>
#include <algorithm>

namespace sorvel::ui {

CaptionLabel::CaptionLabel(const QString& caption, QWidget* parent) : QLabel(caption, parent) {
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void CaptionLabel::SetRightInset(int pixels) {
  // A negative inset would push the text past the label's contents.
  right_inset_ = std::max(0, pixels);
  update();
}

QRect CaptionLabel::TextArea() const { return contentsRect().adjusted(0, 0, -right_inset_, 0); }

QString CaptionLabel::ShownText() const {
  return fontMetrics().elidedText(text(), Qt::ElideLeft, TextArea().width());
}

void CaptionLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  style()->drawItemText(&painter, TextArea(), static_cast<int>(alignment()), palette(), isEnabled(),
                        ShownText(), foregroundRole());
}

}  // namespace sorvel::ui
