#include "system/files.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "core/utf.h"
#include "system/path.h"
#include "system/win32.h"
#include "temp_name.h"
// After windows.h, whose types it uses.
#include <bcrypt.h>

namespace sorvel::platform {
namespace {

constexpr std::size_t kIdDigits = 8;

// The first hex digits of the machine's GUID, which Windows makes once at installation; zeros when
// it cannot be read, and then no other process's temporary file is judged.
const std::string& MachineId() {
  static const std::string id = [] {
    wchar_t guid[64] = {};
    DWORD size = sizeof guid;
    std::string digits;
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Cryptography", L"MachineGuid",
                       RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY, nullptr, guid, &size) == ERROR_SUCCESS) {
      for (const wchar_t* c = guid; *c != L'\0' && digits.size() < kIdDigits; ++c) {
        const wchar_t lower = *c >= L'A' && *c <= L'F' ? static_cast<wchar_t>(*c - L'A' + L'a') : *c;
        if ((lower >= L'0' && lower <= L'9') || (lower >= L'a' && lower <= L'f')) digits.push_back(static_cast<char>(lower));
      }
    }
    digits.resize(kIdDigits, '0');
    return digits;
  }();
  return id;
}

std::uint64_t Ticks(const FILETIME& time) {
  return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
}

// When the process started, in 100 ns since 1601: an absolute time, so with the pid it names one
// process of one boot of this machine, even once the pid is reused in this boot or a later one.
std::optional<std::uint64_t> CreationTime(HANDLE process) {
  FILETIME created{}, exited{}, kernel{}, user{};
  if (!::GetProcessTimes(process, &created, &exited, &kernel, &user)) return std::nullopt;
  return Ticks(created);
}

// True while the process that has `pid` and started at `created` runs.
bool Runs(DWORD pid, std::uint64_t created) {
  const Handle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  // Only a pid that names no process says it has ended; one not ours to open still runs.
  if (!process.Valid()) return ::GetLastError() != ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  if (::GetExitCodeProcess(process.Get(), &code) && code != STILL_ACTIVE) return false;
  const std::optional<std::uint64_t> started = CreationTime(process.Get());
  return !started || *started == created;
}

std::uint64_t RandomValue() {
  std::uint64_t value = 0;
  if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&value), sizeof value,
                                        BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
    LARGE_INTEGER now{};
    ::QueryPerformanceCounter(&now);
    value = static_cast<std::uint64_t>(now.QuadPart) ^ ::GetCurrentProcessId();
  }
  return value;
}

std::optional<std::uint64_t> Number(std::string_view digits) {
  if (digits.size() > 19) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : digits) value = value * 10 + static_cast<std::uint64_t>(c - '0');
  return value;
}

}  // namespace

FileKind ExamineFile(const std::string& path, int* lookup_error) {
  if (lookup_error) *lookup_error = 0;
  if (LastComponent(path).empty()) return FileKind::kMissing;
  const std::wstring wide = LongPathOfUtf8(path);
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (lookup_error) *lookup_error = static_cast<int>(::GetLastError());
    return FileKind::kMissing;
  }
  // Hidden as Explorer shows it: by the entry's own attribute, a link's included.
  if (attributes & FILE_ATTRIBUTE_HIDDEN) return FileKind::kHidden;
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return attributes & FILE_ATTRIBUTE_DIRECTORY ? FileKind::kNotRegular : FileKind::kNormal;
  }
  // A link counts by what it leads to; one that leads nowhere names nothing.
  const Handle target(::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!target.Valid() || !::GetFileInformationByHandle(target.Get(), &info)) {
    if (lookup_error) *lookup_error = static_cast<int>(::GetLastError());
    return FileKind::kMissing;
  }
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return FileKind::kNotRegular;
  return ::GetFileType(target.Get()) == FILE_TYPE_DISK ? FileKind::kNormal : FileKind::kNotRegular;
}

std::string TempFileName(std::string_view stem) {
  const std::uint64_t created = CreationTime(::GetCurrentProcess()).value_or(0);
  const std::string owner = MachineId() + "-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(created);
  return ComposeTempName(stem, owner, RandomValue());
}

bool IsLeftTempFile(std::string_view name, std::string_view stem) {
  const auto fields = TempNameFields(name, stem, 4);
  if (!fields) return false;
  const std::vector<std::string_view>& parts = *fields;
  if (parts[0].size() != kIdDigits || !IsHex(parts[0]) || !IsDecimal(parts[1]) || !IsDecimal(parts[2])) return false;
  // Another machine's process (a shared folder) cannot be seen from here.
  if (parts[0] != MachineId() || MachineId() == std::string(kIdDigits, '0')) return false;
  const std::optional<std::uint64_t> pid = Number(parts[1]);
  const std::optional<std::uint64_t> created = Number(parts[2]);
  if (!pid || !created || *pid > 0xFFFFFFFFu) return false;
  return !Runs(static_cast<DWORD>(*pid), *created);
}

}  // namespace sorvel::platform
