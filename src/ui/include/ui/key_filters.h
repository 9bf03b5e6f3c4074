#pragma once

#include <QChar>
#include <QString>
#include <string>

class QKeyEvent;
class QWidget;

namespace sorvel::ui {

/// The characters a key press types, or nothing for keys that type none: navigation, Tab,
/// Delete and shortcuts with Ctrl, Alt or Meta (so copy and paste keep working).
QString TypedText(const QKeyEvent& event);

/// The name-character filter: refuses the characters a file name may not hold.
bool RefusedAsNameCharacter(QChar ch, const std::u16string& ng_chars);

/// The digit filter: lets through digits, "." and Backspace only.
bool AcceptedAsDigit(QChar ch);

/// Refuses typed characters of `*ng_chars` in `target` (a text box or an editable combo box).
void InstallNameCharFilter(QWidget* target, const std::u16string* ng_chars);

/// Lets only digits, "." and Backspace be typed into `target`.
void InstallDigitFilter(QWidget* target);

}  // namespace sorvel::ui
