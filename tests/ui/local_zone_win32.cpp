#include "local_zone.h"

#include <time.h>

namespace sorvel::test {

// The C library reads TZ once unless asked again; Qt's local time is the C library's.
void ReadLocalZoneAgain() { ::_tzset(); }

}  // namespace sorvel::test
