#pragma once

#include <QLabel>

namespace sorvel::ui {

/// A status bar panel whose text, when it does not fit, is drawn cut with an ellipsis and shown
/// whole as its tip; text() is always the whole text.
class PanelLabel : public QLabel {
  Q_OBJECT

 public:
  using QLabel::QLabel;

  /// The text as drawn: the whole text when it fits, else its start and an ellipsis.
  QString ShownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
};

}  // namespace sorvel::ui
