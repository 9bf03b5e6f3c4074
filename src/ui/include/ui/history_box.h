#pragma once

#include <QComboBox>
#include <functional>
#include <span>
#include <string>

namespace sorvel::ui {

/// The box step of the history insert: the box's items become the non-empty slots in slot order
/// (a sorted box sorts them itself) and its text is set back to `text`, which raises the box's
/// change handling. Clearing and adding items raise none.
void FillHistoryBox(QComboBox* box, std::span<const std::u16string> entries,
                    const QString& text);

/// Runs `handler` whenever `widget` (or, for an editable combo box, its edit field) loses the
/// focus, before the widget that takes the focus handles the click or key that took it.
void OnFocusOut(QWidget* widget, std::function<void()> handler);

}  // namespace sorvel::ui
