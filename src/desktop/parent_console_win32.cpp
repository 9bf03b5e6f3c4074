/*
 * Attaches to the starter's console and reopens on it just the standard streams that lead nowhere,
 * so redirected ones keep their target.
 */
#include "desktop/parent_console.h"

#include <cstdio>

#include "system/win32.h"

namespace sorvel::platform {
namespace {

bool LeadsSomewhere(DWORD stream) {
  const HANDLE handle = ::GetStdHandle(stream);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

void PrintToStartingConsole() {
  const bool out = LeadsSomewhere(STD_OUTPUT_HANDLE);
  const bool err = LeadsSomewhere(STD_ERROR_HANDLE);
  // Without a console to attach to, the streams stay as they are.
  if ((out && err) || !::AttachConsole(ATTACH_PARENT_PROCESS)) return;
  if (!out && std::freopen("CONOUT$", "w", stdout) == nullptr) return;
  if (!err && std::freopen("CONOUT$", "w", stderr) == nullptr) return;
}

}  // namespace sorvel::platform
