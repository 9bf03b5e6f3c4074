#include "window_fonts.h"

namespace sorvel::ui::test {

// Fontconfig finds the installed fonts for the offscreen platform as for the desktop.
void ProvideJapaneseFonts() {}

}  // namespace sorvel::ui::test
