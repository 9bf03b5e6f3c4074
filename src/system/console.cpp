#include "system/console.h"

#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <ctime>

namespace sorvel::platform {

// The signals stay in the kernel's pending set until taken: no handler runs, so nothing but that set
// is shared.
struct StopSignals::Pending {
  sigset_t set{};
};

StopSignals::StopSignals() : pending_(std::make_unique<Pending>()) {
  sigemptyset(&pending_->set);
  sigaddset(&pending_->set, SIGINT);
  sigaddset(&pending_->set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &pending_->set, nullptr);
}

StopSignals::~StopSignals() = default;

bool StopSignals::Requested() {
  if (requested_) return true;
  const timespec now{};
  requested_ = sigtimedwait(&pending_->set, nullptr, &now) > 0;
  return requested_;
}

bool IsTerminal(int fd) { return ::isatty(fd) == 1; }

}  // namespace sorvel::platform
