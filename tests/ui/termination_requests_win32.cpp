#include "termination_requests.h"

namespace sorvel::test {

// Ctrl+C needs a console of the test's own; termination_signals_win32_test sends it there.
std::vector<TerminationRequest> TerminationRequests() { return {}; }

}  // namespace sorvel::test
