/*
 * Names the running process by host hash, pid and start time, and later judges from such a tag
 * whether its process has ended. ProcessTag joins the three with "-"; TagOfEndedProcess splits
 * them again and compares them with what this host and /proc report now.
 */
#include "platform/process_tag.h"

#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>

namespace sorvel::platform {
namespace {

std::string HostHash() {
  char host[256] = {};
  // One byte is held back from the zeroed buffer so that a cut-off name still ends in NUL; a
  // failed call hashes an empty name.
  if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
  std::uint32_t h = 2166136261u;  // FNV-1a
  for (const char* c = host; *c; ++c) h = (h ^ static_cast<unsigned char>(*c)) * 16777619u;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(8, '0');
  // Fills from the right, lowest four bits first, so 0x1a gives "0000001a".
  for (int i = 7; i >= 0; --i, h >>= 4) out[static_cast<std::size_t>(i)] = kDigits[h & 0xF];
  return out;
}

// Field 22 of /proc/<pid>/stat; the command name before it is in parentheses and may hold blanks.
std::optional<std::string> StartTime(const std::string& pid) {
  std::ifstream in("/proc/" + pid + "/stat");
  if (!in) return std::nullopt;
  const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The last ")" is taken because the command name may contain one itself.
  std::size_t pos = stat.rfind(')');
  if (pos == std::string::npos) return std::nullopt;
  // Each step moves to the blank before the next field; twenty steps from field 2 reach field 22.
  for (int field = 2; field < 22; ++field) {
    pos = stat.find(' ', pos + 1);
    if (pos == std::string::npos) return std::nullopt;
  }
  const std::size_t end = stat.find(' ', pos + 1);
  return stat.substr(pos + 1, end == std::string::npos ? std::string::npos : end - pos - 1);
}

bool AllDigits(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

std::string ProcessTag() {
  const std::string pid = std::to_string(::getpid());
  return HostHash() + "-" + pid + "-" + StartTime(pid).value_or("0");
}

bool TagOfEndedProcess(std::string_view tag) {
  const std::size_t first = tag.find('-');
  const std::size_t second = first == std::string_view::npos ? first : tag.find('-', first + 1);
  if (second == std::string_view::npos) return false;
  const std::string_view host = tag.substr(0, first);
  const std::string_view pid = tag.substr(first + 1, second - first - 1);
  const std::string_view start = tag.substr(second + 1);
  if (host != HostHash() || !AllDigits(pid) || !AllDigits(start)) return false;
  // Without /proc nothing can be judged.
  if (!StartTime("self")) return false;
  const std::optional<std::string> now = StartTime(std::string(pid));
  return !now || *now != start;
}

}  // namespace sorvel::platform
