#pragma once

#include <signal.h>

#include <QObject>
#include <array>

class QSocketNotifier;

namespace sorvel::platform {

/// SIGTERM, SIGHUP and SIGINT (a session's end, a closed terminal, Ctrl+C) as a Qt signal on the
/// window's thread, so that they close the window the normal way instead of ending the process.
/// One instance at a time; the signals' previous handling comes back when it is destroyed.
class TerminationSignals : public QObject {
  Q_OBJECT

 public:
  explicit TerminationSignals(QObject* parent = nullptr);
  ~TerminationSignals() override;
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

 Q_SIGNALS:
  /// Emitted on the event loop once for each signal received.
  void Received(int signal_number);

 private:
  void Drain();

  std::array<struct sigaction, 3> previous_{};
  int read_fd_ = -1;
  int write_fd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace sorvel::platform
