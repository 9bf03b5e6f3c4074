#pragma once

namespace sorvel::ui::test {

/// Makes the IPA fonts, which the design fonts resolve to, known to the window tests' Qt.
/// Call once the application object exists.
void ProvideJapaneseFonts();

}  // namespace sorvel::ui::test
