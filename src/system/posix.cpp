#include "system/posix.h"

#include <sys/random.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "core/failure.h"
#include "system/path.h"
#include "temp_name.h"

namespace sorvel::platform {
namespace {

constexpr std::size_t kIdDigits = 8;

std::string ReadSmallFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The first hex digits of an id file (machine id, boot id), dashes left out; zeros when unreadable.
std::string IdDigits(const char* path) {
  std::string digits;
  for (const char c : ReadSmallFile(path)) {
    if (digits.size() == kIdDigits) break;
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) digits.push_back(c);
  }
  digits.resize(kIdDigits, '0');
  return digits;
}

// This machine and this boot: a temporary name from another machine is never judged here.
const std::string& MachineAndBoot() {
  static const std::string id = [] {
    std::string machine = IdDigits("/etc/machine-id");
    if (machine == std::string(kIdDigits, '0')) machine = IdDigits("/var/lib/dbus/machine-id");
    return machine + IdDigits("/proc/sys/kernel/random/boot_id");
  }();
  return id;
}

// The process's pid namespace: a pid names a process only within its own namespace (a container, a
// sandbox).
const std::string& PidNamespace() {
  static const std::string id = [] {
    char target[64] = {};
    const ssize_t n = ::readlink("/proc/self/ns/pid", target, sizeof target - 1);
    std::string digits;
    for (ssize_t i = 0; i < n; ++i) {
      if (target[i] >= '0' && target[i] <= '9') digits.push_back(target[i]);
    }
    return digits.empty() ? std::string("0") : digits;
  }();
  return id;
}

// When the process started, in clock ticks since boot (field 22 of /proc/PID/stat); with its pid it
// names one process of one boot, even once the pid is reused.
std::optional<std::string> StartTime(const std::string& pid) {
  const std::string stat = ReadSmallFile(("/proc/" + pid + "/stat").c_str());
  const std::size_t end_of_name = stat.rfind(')');
  if (end_of_name == std::string::npos) return std::nullopt;
  std::size_t field = 3;  // the state, just after the name
  std::size_t begin = end_of_name + 2;
  while (field < 22 && begin < stat.size()) {
    begin = stat.find(' ', begin);
    if (begin == std::string::npos) return std::nullopt;
    ++begin;
    ++field;
  }
  const std::size_t end = stat.find(' ', begin);
  if (end == std::string::npos || field != 22) return std::nullopt;
  return stat.substr(begin, end - begin);
}

std::uint64_t RandomValue() {
  std::uint64_t value = 0;
  if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof value)) {
    value = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }
  return value;
}

}  // namespace

Fd& Fd::operator=(Fd&& other) noexcept {
  if (this != &other) {
    Reset(other.fd_);
    other.fd_ = -1;
  }
  return *this;
}

Fd::~Fd() { Reset(); }

void Fd::Reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

int Fd::Close() {
  const int rc = fd_ >= 0 ? ::close(fd_) : 0;
  fd_ = -1;
  return rc;
}

FileKind ExamineFile(const std::string& path, int* lookup_error) {
  if (lookup_error) *lookup_error = 0;
  const std::string name = LastComponent(path);
  if (name.empty()) return FileKind::kMissing;
  if (IsHiddenName(name)) return FileKind::kHidden;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (lookup_error) *lookup_error = errno;
    return FileKind::kMissing;
  }
  return IsNormalFile(name, st) ? FileKind::kNormal : FileKind::kNotRegular;
}

std::string TempFileName(std::string_view stem) {
  const std::string owner = MachineAndBoot() + "-" + PidNamespace() + "-" + std::to_string(::getpid()) + "-" +
                            StartTime("self").value_or("0");
  return ComposeTempName(stem, owner, RandomValue());
}

bool IsLeftTempFile(std::string_view name, std::string_view stem) {
  const auto fields = TempNameFields(name, stem, 5);
  if (!fields) return false;
  const std::vector<std::string_view>& parts = *fields;
  if (parts[0].size() != 2 * kIdDigits || !IsHex(parts[0]) || !IsDecimal(parts[1]) || !IsDecimal(parts[2]) ||
      !IsDecimal(parts[3])) {
    return false;
  }
  const std::string_view here = MachineAndBoot();
  const std::string_view machine = here.substr(0, kIdDigits);
  if (parts[0].substr(0, kIdDigits) != machine) return false;
  // Without a machine id an earlier boot cannot be told from another machine.
  if (parts[0].substr(kIdDigits) != here.substr(kIdDigits)) return machine != std::string(kIdDigits, '0');
  if (parts[1] != PidNamespace()) return false;  // a process this one cannot see
  const std::optional<std::string> started = StartTime(std::string(parts[2]));
  return !started || *started != parts[3];
}

}  // namespace sorvel::platform
