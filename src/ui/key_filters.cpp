#include "ui/key_filters.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>
#include <functional>

namespace sorvel::ui {

namespace {

class TypedCharFilter : public QObject {
 public:
  TypedCharFilter(QObject* parent, std::function<bool(QChar)> refuse)
      : QObject(parent), refuse_(std::move(refuse)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const QString typed = TypedText(*static_cast<QKeyEvent*>(event));
      if (std::any_of(typed.begin(), typed.end(), refuse_)) return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<bool(QChar)> refuse_;
};

QWidget* EditField(QWidget* target) {
  if (auto* combo = qobject_cast<QComboBox*>(target); combo != nullptr && combo->lineEdit()) {
    return combo->lineEdit();
  }
  return target;
}

}  // namespace

QString TypedText(const QKeyEvent& event) {
  if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return {};
  switch (event.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
      return {};
    case Qt::Key_Backspace:
      return QStringLiteral("\b");
    default:
      break;
  }
  return event.text();
}

bool RefusedAsNameCharacter(QChar ch, const std::u16string& ng_chars) {
  return ng_chars.find(ch.unicode()) != std::u16string::npos;
}

bool AcceptedAsDigit(QChar ch) {
  const char16_t c = ch.unicode();
  return c == u'\b' || c == u'.' || (c >= u'0' && c <= u'9');
}

void InstallNameCharFilter(QWidget* target, const std::u16string* ng_chars) {
  QWidget* field = EditField(target);
  field->installEventFilter(new TypedCharFilter(
      field, [ng_chars](QChar ch) { return RefusedAsNameCharacter(ch, *ng_chars); }));
}

void InstallDigitFilter(QWidget* target) {
  QWidget* field = EditField(target);
  field->installEventFilter(
      new TypedCharFilter(field, [](QChar ch) { return !AcceptedAsDigit(ch); }));
}

}  // namespace sorvel::ui
