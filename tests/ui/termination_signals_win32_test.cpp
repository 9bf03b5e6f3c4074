#include <windows.h>

#include <QSignalSpy>
#include <QtTest>
#include <atomic>

#include "desktop/termination_signals.h"

using sorvel::platform::TerminationSignals;

namespace {

std::atomic<int>& EarlierHandlerCalls() {
  static std::atomic<int> calls{0};
  return calls;
}

BOOL WINAPI EarlierHandler(DWORD) {
  ++EarlierHandlerCalls();
  return TRUE;
}

// Ctrl+C in the test's own console, as the system sends it or, where it does not (wine), as the
// key typed into the console; false when the console takes no keys.
bool PressCtrlC() {
  if (::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) return true;
  const HANDLE input = ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD mode = 0;
  if (input == INVALID_HANDLE_VALUE || !::GetConsoleMode(input, &mode) || (mode & ENABLE_PROCESSED_INPUT) == 0) {
    if (input != INVALID_HANDLE_VALUE) ::CloseHandle(input);
    return false;
  }
  INPUT_RECORD keys[2] = {};
  for (int i = 0; i < 2; ++i) {
    keys[i].EventType = KEY_EVENT;
    keys[i].Event.KeyEvent.bKeyDown = i == 0;
    keys[i].Event.KeyEvent.wRepeatCount = 1;
    keys[i].Event.KeyEvent.wVirtualKeyCode = 'C';
    keys[i].Event.KeyEvent.uChar.UnicodeChar = 3;
    keys[i].Event.KeyEvent.dwControlKeyState = LEFT_CTRL_PRESSED;
  }
  DWORD written = 0;
  const bool typed = ::WriteConsoleInputW(input, keys, 2, &written) && written == 2;
  ::CloseHandle(input);
  return typed;
}

}  // namespace

class TerminationSignalsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() {
    // A console of the test's own, so that its Ctrl+C reaches no other program.
    ::FreeConsole();
    if (!::AllocConsole()) QSKIP("no console can be made here");
    // Whatever else happens, the test program is not ended by its own Ctrl+C.
    QVERIFY(::SetConsoleCtrlHandler(EarlierHandler, TRUE));
  }
  void cleanupTestCase() {
    ::SetConsoleCtrlHandler(EarlierHandler, FALSE);
    ::FreeConsole();
  }

  void ctrlCArrivesOnTheEventLoopAndEndsNothing() {
    const int before = EarlierHandlerCalls();
    TerminationSignals requests;
    QSignalSpy received(&requests, &TerminationSignals::Received);
    if (!PressCtrlC()) QSKIP("this console takes no Ctrl+C (wine without a display)");
    QVERIFY(received.wait(5000));
    QCOMPARE(received.count(), 1);
    QCOMPARE(received.at(0).at(0).toInt(), static_cast<int>(CTRL_C_EVENT));
    // Taken by the newest handler: the earlier one never saw it.
    QCOMPARE(EarlierHandlerCalls().load(), before);
  }

  void theEarlierHandlingComesBackAfterwards() {
    { TerminationSignals requests; }
    const int before = EarlierHandlerCalls();
    if (!PressCtrlC()) QSKIP("this console takes no Ctrl+C (wine without a display)");
    QTRY_COMPARE_WITH_TIMEOUT(EarlierHandlerCalls().load(), before + 1, 5000);
  }
};

QTEST_GUILESS_MAIN(TerminationSignalsTest)
#include "termination_signals_win32_test.moc"
