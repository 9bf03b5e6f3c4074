#include "system/console.h"

#include <pthread.h>
#include <unistd.h>

#include <ctime>

namespace sorvel::platform {

StopSignals::StopSignals() {
  sigemptyset(&set_);
  sigaddset(&set_, SIGINT);
  sigaddset(&set_, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set_, nullptr);
}

bool StopSignals::Requested() {
  if (requested_) return true;
  const timespec now{};
  requested_ = sigtimedwait(&set_, nullptr, &now) > 0;
  return requested_;
}

bool IsTerminal(int fd) { return ::isatty(fd) == 1; }

}  // namespace sorvel::platform
