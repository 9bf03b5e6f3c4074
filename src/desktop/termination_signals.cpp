#include "desktop/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>
#include <atomic>
#include <cerrno>
#include <system_error>

#include "core/messages.h"

namespace sorvel::platform {
namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGHUP, SIGINT};

// The write end of the self-pipe. A signal handler can reach nothing but a value like this one,
// so it is the one process-wide variable of the program; -1 while no instance exists.
std::atomic<int>& PipeWriteEnd() {
  static std::atomic<int> fd{-1};
  return fd;
}

extern "C" void OnTerminationSignal(int signal_number) {
  const int saved = errno;
  const auto byte = static_cast<unsigned char>(signal_number);
  // A full pipe already holds a wake-up, so a lost byte loses nothing.
  static_cast<void>(::write(PipeWriteEnd().load(), &byte, 1));
  errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw std::system_error(errno, std::generic_category(), msg::kCannotWatchSignals);
  }
  read_fd_ = fds[0];
  write_fd_ = fds[1];
  PipeWriteEnd().store(write_fd_);
  notifier_ = new QSocketNotifier(read_fd_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::Drain);
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &action, &previous_[i]);
}

TerminationSignals::~TerminationSignals() {
  for (std::size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &previous_[i], nullptr);
  PipeWriteEnd().store(-1);
  ::close(read_fd_);
  ::close(write_fd_);
}

void TerminationSignals::Drain() {
  unsigned char bytes[64];
  ssize_t n = 0;
  while ((n = ::read(read_fd_, bytes, sizeof bytes)) > 0) {
    for (ssize_t i = 0; i < n; ++i) Q_EMIT Received(bytes[i]);
  }
}

}  // namespace sorvel::platform
