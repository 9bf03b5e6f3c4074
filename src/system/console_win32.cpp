#include "system/console.h"

#include <io.h>

#include <atomic>

#include "system/win32.h"

namespace sorvel::platform {
namespace {

// The console calls its handler on a thread of its own, with no argument to reach an object by:
// the request is kept where the handler finds it, for the one process.
std::atomic<bool>& StopRequested() {
  static std::atomic<bool> requested{false};
  return requested;
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      StopRequested().store(true);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // The process ends when this handler returns: it waits for the run to end the process at
      // its next checkpoint, as long as the system lets it (about five seconds).
      StopRequested().store(true);
      ::Sleep(INFINITE);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

struct StopSignals::Pending {};

StopSignals::StopSignals() : pending_(std::make_unique<Pending>()) { ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

StopSignals::~StopSignals() { ::SetConsoleCtrlHandler(OnConsoleEvent, FALSE); }

bool StopSignals::Requested() {
  if (!requested_) requested_ = StopRequested().load();
  return requested_;
}

bool IsTerminal(int fd) {
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

}  // namespace sorvel::platform
