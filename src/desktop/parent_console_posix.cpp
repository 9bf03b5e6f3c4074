/*
 * Does nothing: a POSIX process inherits its starter's standard streams.
 */
#include "desktop/parent_console.h"

namespace sorvel::platform {

void PrintToStartingConsole() {}

}  // namespace sorvel::platform
