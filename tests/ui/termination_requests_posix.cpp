/*
 * Each request raises its own signal, SIGTERM or SIGHUP, in the thread that calls send.
 */
#include <signal.h>

#include "termination_requests.h"

namespace sorvel::test {

std::vector<TerminationRequest> TerminationRequests() {
  return {{"SIGTERM", [] { ::raise(SIGTERM); }}, {"SIGHUP", [] { ::raise(SIGHUP); }}};
}

}  // namespace sorvel::test
