#include "desktop/termination_signals.h"

#include <QWinEventNotifier>
#include <atomic>
#include <memory>
#include <system_error>

#include "system/win32.h"

namespace sorvel::platform {
namespace {

// Closing the console, logging off and shutting down end the process when the handler returns;
// the system waits about five seconds for it, and the window needs them to write its settings.
constexpr DWORD kWaitForTheWindow = 4500;

// What the console's handler, on a thread the system starts, shares with the window's thread.
struct ConsoleRequests {
  Handle arrived{::CreateEventW(nullptr, FALSE, FALSE, nullptr)};
  Handle window_closed{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  std::atomic<DWORD> last{CTRL_C_EVENT};
};

// The requests of the one instance; the handler can reach nothing but a value like this one, so
// it is the one process-wide variable of the program; empty while no instance exists.
std::atomic<std::shared_ptr<ConsoleRequests>>& CurrentRequests() {
  static std::atomic<std::shared_ptr<ConsoleRequests>> requests;
  return requests;
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
  // A copy of its own, so that the requests outlive an instance destroyed meanwhile.
  const std::shared_ptr<ConsoleRequests> requests = CurrentRequests().load();
  if (!requests) return FALSE;
  requests->last.store(event);
  ::SetEvent(requests->arrived.Get());
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    ::WaitForSingleObject(requests->window_closed.Get(), kWaitForTheWindow);
  }
  return TRUE;
}

}  // namespace

struct TerminationSignals::Watch {
  std::shared_ptr<ConsoleRequests> requests = std::make_shared<ConsoleRequests>();
  // Stops waiting before the events it waits on can be closed.
  std::unique_ptr<QWinEventNotifier> notifier;
};

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent), watch_(std::make_unique<Watch>()) {
  const std::shared_ptr<ConsoleRequests>& requests = watch_->requests;
  if (!requests->arrived.Valid() || !requests->window_closed.Valid()) {
    throw std::system_error(Win32Error(::GetLastError()), msg::kCannotWatchSignals);
  }
  CurrentRequests().store(requests);
  if (!::SetConsoleCtrlHandler(OnConsoleEvent, TRUE)) {
    const DWORD error = ::GetLastError();
    CurrentRequests().store(nullptr);
    throw std::system_error(Win32Error(error), msg::kCannotWatchSignals);
  }
  watch_->notifier = std::make_unique<QWinEventNotifier>(requests->arrived.Get());
  connect(watch_->notifier.get(), &QWinEventNotifier::activated, this,
          [this] { Q_EMIT Received(static_cast<int>(watch_->requests->last.load())); });
}

TerminationSignals::~TerminationSignals() {
  ::SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
  CurrentRequests().store(nullptr);
  // The window has closed by now: a handler that waits for it may let the process end.
  ::SetEvent(watch_->requests->window_closed.Get());
}

}  // namespace sorvel::platform
