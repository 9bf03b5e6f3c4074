/*
 * Reads the kernel's table of mounts and finds out which paths answer a file system query in time.
 * The table comes from /proc alone, so listing mounts queries none of them. Each path is then
 * queried on its own thread through RunAside, because statfs can hang on a mount whose server is
 * away.
 */
#include "listing/slow_mount.h"

#include <sys/statfs.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace sorvel::platform {
namespace {

// Mount points escape blanks, tabs, newlines and backslashes as three octal digits ("\040").
std::string Unescape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // The three digits must all be there: "\040" becomes character 32, a blank, while a shorter or
    // non-octal tail is kept as it stands.
    if (s[i] == '\\' && i + 3 < s.size()) {
      const std::string digits = s.substr(i + 1, 3);
      if (digits.find_first_not_of("01234567") == std::string::npos) {
        out.push_back(static_cast<char>(std::stoi(digits, nullptr, 8)));
        i += 3;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

bool HasOption(const std::string& options, const std::string& option) {
  std::stringstream in(options);
  for (std::string o; std::getline(in, o, ',');) {
    if (o == option) return true;
  }
  return false;
}

}  // namespace

std::vector<MountEntry> ReadMountTable() {
  std::vector<MountEntry> mounts;
  std::ifstream in("/proc/self/mountinfo");
  for (std::string line; std::getline(in, line);) {
    // id parent major:minor root mount-point options [optional fields...] - type source super-options
    std::istringstream fields(line);
    std::string id, parent, device, root, point, options;
    if (!(fields >> id >> parent >> device >> root >> point >> options)) continue;
    std::string field;
    while (fields >> field && field != "-") {
    }
    std::string type, source, super_options;
    if (!(fields >> type >> source >> super_options)) continue;
    mounts.push_back({Unescape(point), type, HasOption(options, "ro") || HasOption(super_options, "ro")});
  }
  return mounts;
}

std::vector<bool> AnswerWithin(const std::vector<std::string>& paths, std::chrono::milliseconds wait) {
  std::vector<std::shared_future<bool>> asked;
  asked.reserve(paths.size());
  for (const std::string& path : paths) {
    // The path is captured by copy because a hung call can outlive this function and the caller's
    // vector.
    asked.push_back(RunAside([path] {
      struct statfs st {};
      return ::statfs(path.c_str(), &st) == 0;
    }));
  }
  // One deadline serves all the paths: with a wait of 200 ms, three hung mounts cost 200 ms
  // together, not 600.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  std::vector<bool> ready;
  ready.reserve(paths.size());
  for (const auto& a : asked) {
    // get() would block on an unfinished call, so it is reached only once the future is ready.
    ready.push_back(a.wait_until(deadline) == std::future_status::ready && a.get());
  }
  return ready;
}

}  // namespace sorvel::platform
