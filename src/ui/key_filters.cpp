/*
 * Keeps refused characters out of input boxes by watching the events that reach them. A filter
 * owned by the box turns each key press into the text it would type and swallows the press when
 * the predicate refuses a character of it; text committed by an input method loses just its
 * refused characters. The two install functions at the end share this filter and differ in their
 * predicate.
 */
#include "ui/key_filters.h"

#include <QComboBox>
#include <QEvent>
#include <QInputMethodEvent>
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
    } else if (event->type() == QEvent::InputMethod) {
      // What an input method commits is typed too; its refused characters are dropped.
      auto* input = static_cast<QInputMethodEvent*>(event);
      QString commit = input->commitString();
      commit.removeIf(refuse_);
      // Removal can only shorten the text, so comparing lengths shows whether the event needs
      // rewriting.
      if (commit.size() != input->commitString().size()) {
        input->setCommitString(commit, input->replacementStart(), input->replacementLength());
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<bool(QChar)> refuse_;
};

// Keys reach an editable combo box, which hands them to its edit field without passing that
// field's event filters; events sent to the field itself do pass them. Both are filtered.
void InstallTypedCharFilter(QWidget* target, const std::function<bool(QChar)>& refuse) {
  target->installEventFilter(new TypedCharFilter(target, refuse));
  if (auto* combo = qobject_cast<QComboBox*>(target); combo != nullptr && combo->lineEdit()) {
    combo->lineEdit()->installEventFilter(new TypedCharFilter(combo->lineEdit(), refuse));
  }
}

}  // namespace

QString TypedText(const QKeyEvent& event) {
  // Shortcuts such as Ctrl+C type nothing, so the filter lets them through untested.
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

// A full-width '７' is refused: just ASCII '0' to '9', the full stop and backspace pass.
bool AcceptedAsDigit(QChar ch) {
  const char16_t c = ch.unicode();
  return c == u'\b' || c == u'.' || (c >= u'0' && c <= u'9');
}

// The pointer is kept and read at each test, so the string must outlive the filter, and later
// changes to it take effect.
void InstallNameCharFilter(QWidget* target, const std::u16string* ng_chars) {
  InstallTypedCharFilter(
      target, [ng_chars](QChar ch) { return RefusedAsNameCharacter(ch, *ng_chars); });
}

void InstallDigitFilter(QWidget* target) {
  InstallTypedCharFilter(target, [](QChar ch) { return !AcceptedAsDigit(ch); });
}

}  // namespace sorvel::ui
