#pragma once

#include <memory>

namespace sorvel::platform {

/// The requests to stop from outside (POSIX: SIGINT and SIGTERM; Windows: Ctrl+C, Ctrl+Break and
/// the console closing), held from construction on so that a run takes them at its own
/// checkpoints. Construct it before any thread starts, so that every thread keeps them blocked.
class StopSignals {
 public:
  StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
  ~StopSignals();
  /// True once a request came; it stays true.
  bool Requested();

 private:
  struct Pending;
  std::unique_ptr<Pending> pending_;
  bool requested_ = false;
};

/// True when the descriptor is a terminal, where a person may answer and a progress line helps.
bool IsTerminal(int fd);

}  // namespace sorvel::platform
