#include "browser_fixture.h"

namespace sorvel::test {

// Windows keeps no mode bits: a folder is closed by its access list, which these tests leave be.
void RunWithoutDacOverride(int, char**) {}

bool PermissionBitsCount(const QString&) { return false; }

}  // namespace sorvel::test
