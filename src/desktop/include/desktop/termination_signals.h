#pragma once

#include <QObject>
#include <memory>

namespace sorvel::platform {

/// The system's requests to end the program that do not come as a close of the window, as a Qt
/// signal on the window's thread, so that they close the window the normal way instead of ending
/// the process: SIGTERM, SIGHUP and SIGINT on POSIX (a session's end, a closed terminal, Ctrl+C);
/// on Windows the console's Ctrl+C, Ctrl+Break and close, and the log-off and shutdown it is told
/// of. One instance at a time; the earlier handling comes back when it is destroyed.
class TerminationSignals : public QObject {
  Q_OBJECT

 public:
  explicit TerminationSignals(QObject* parent = nullptr);
  ~TerminationSignals() override;
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

 Q_SIGNALS:
  /// Emitted on the event loop once for each request received: the signal's number on POSIX,
  /// the console event's (CTRL_C_EVENT and the like) on Windows.
  void Received(int signal_number);

 private:
  struct Watch;
  std::unique_ptr<Watch> watch_;
};

}  // namespace sorvel::platform
