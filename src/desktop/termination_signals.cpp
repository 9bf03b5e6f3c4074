#include "desktop/termination_signals.h"

#include <fcntl.h>
#include <signal.h>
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

struct TerminationSignals::Watch {
  std::array<struct sigaction, kSignals.size()> previous{};
  int read_fd = -1;
  int write_fd = -1;
};

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent), watch_(std::make_unique<Watch>()) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw std::system_error(errno, std::generic_category(), msg::kCannotWatchSignals);
  }
  watch_->read_fd = fds[0];
  watch_->write_fd = fds[1];
  PipeWriteEnd().store(watch_->write_fd);
  auto* notifier = new QSocketNotifier(watch_->read_fd, QSocketNotifier::Read, this);
  connect(notifier, &QSocketNotifier::activated, this, [this] {
    unsigned char bytes[64];
    ssize_t n = 0;
    while ((n = ::read(watch_->read_fd, bytes, sizeof bytes)) > 0) {
      for (ssize_t i = 0; i < n; ++i) Q_EMIT Received(bytes[i]);
    }
  });
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &action, &watch_->previous[i]);
}

TerminationSignals::~TerminationSignals() {
  for (std::size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &watch_->previous[i], nullptr);
  PipeWriteEnd().store(-1);
  ::close(watch_->read_fd);
  ::close(watch_->write_fd);
}

}  // namespace sorvel::platform
