/*
 * Supplies "/" as the path separator, in UTF-16 text.
 */
#include "system/path.h"

namespace sorvel::platform {

std::u16string PathSeparator() { return u"/"; }

}  // namespace sorvel::platform
