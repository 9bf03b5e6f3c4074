/*
 * Draws a label's text shortened with an ellipsis to the width at hand, and offers the whole text
 * as a tool tip while it is cut.
 */
#include "ui/panel_label.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace sorvel::ui {

// Painting and the tip's test share this text, so they agree on what is cut. A width of 100 with
// margin 2 leaves 96 pixels.
QString PanelLabel::ShownText() const {
  return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width() - 2 * margin());
}

void PanelLabel::paintEvent(QPaintEvent* event) {
  // Skips QLabel's own painting, which would draw the full text underneath.
  QFrame::paintEvent(event);
  QPainter painter(this);
  style()->drawItemText(&painter, contentsRect().adjusted(margin(), 0, -margin(), 0),
                        static_cast<int>(alignment()), palette(), isEnabled(), ShownText(), foregroundRole());
}

bool PanelLabel::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QLabel::event(event);
  // Only a text that was cut has a tip: the whole of it.
  const auto* help = static_cast<QHelpEvent*>(event);
  if (ShownText() != text()) {
    QToolTip::showText(help->globalPos(), text(), this);
  } else {
    QToolTip::hideText();
    event->ignore();
  }
  return true;
}

}  // namespace sorvel::ui
