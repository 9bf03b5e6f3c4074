#pragma once

#include <csignal>

namespace sorvel::platform {

/// SIGINT and SIGTERM held pending from construction on, so that a run takes them at its own
/// checkpoints; no handler runs, so nothing but the kernel's pending set is shared. Construct it
/// before any thread starts, so that every thread keeps them blocked.
class StopSignals {
 public:
  StopSignals();
  /// True once either signal came; it is taken from the pending set, so this stays true.
  bool Requested();

 private:
  sigset_t set_{};
  bool requested_ = false;
};

/// True when the descriptor is a terminal, where a person may answer and a progress line helps.
bool IsTerminal(int fd);

}  // namespace sorvel::platform
