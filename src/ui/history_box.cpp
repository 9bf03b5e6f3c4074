#include "ui/history_box.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QSignalBlocker>

#include "desktop/qt_text.h"

namespace sorvel::ui {

void FillHistoryBox(QComboBox* box, std::span<const std::u16string> entries, const QString& text) {
  {
    const QSignalBlocker quiet(box);
    box->clear();
    box->clearEditText();
    for (const auto& slot : entries) {
      if (!slot.empty()) box->addItem(platform::ToQ(slot));
    }
    // Adding the first item makes it current; the edit field starts empty again instead.
    box->setCurrentIndex(-1);
    box->clearEditText();
  }
  box->setEditText(text);
}

namespace {

class FocusOutFilter : public QObject {
 public:
  FocusOutFilter(QObject* parent, std::function<void()> handler)
      : QObject(parent), handler_(std::move(handler)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Opening the drop-down or switching to another window does not leave the box.
    if (event->type() == QEvent::FocusOut) {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) handler_();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> handler_;
};

}  // namespace

void OnFocusOut(QWidget* widget, std::function<void()> handler) {
  // An editable combo box keeps the focus itself: its edit field hands the focus on to it.
  widget->installEventFilter(new FocusOutFilter(widget, std::move(handler)));
}

}  // namespace sorvel::ui
