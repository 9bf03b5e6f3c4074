/*
 * Makes the C library read TZ again through POSIX `tzset`.
 */
#include "local_zone.h"

#include <time.h>

namespace sorvel::test {

void ReadLocalZoneAgain() { ::tzset(); }

}  // namespace sorvel::test
