#include "system/settings_location.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <vector>

#include "system/path.h"

namespace sorvel::platform {

std::string SettingsFilePathFor(const std::string& program_folder, const std::string& base_name,
                                const std::string& config_folder) {
  const std::string name = base_name + ".ini";
  const std::string beside = JoinPath(program_folder, name);
  struct stat st {};
  if (::stat(beside.c_str(), &st) == 0) return beside;
  // An installed program's folder is not the user's to write: the settings move to the user's
  // configuration folder. The system's program folders under /usr are never written, even by root.
  const std::string_view folder(program_folder);
  const bool system_folder = folder == "/usr" || folder.starts_with("/usr/");
  if (!system_folder && ::access(program_folder.c_str(), W_OK) == 0) return beside;
  return JoinPath(config_folder, name);
}

std::string UserConfigFolder(const std::string& app) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME names no folder and is passed over, as desktops do.
  if (config != nullptr && config[0] == '/') return JoinPath(std::string(config), app);
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') return {};
  return JoinPath(JoinPath(std::string(home), std::string(".config")), app);
}

std::string ProgramFolder() {
  std::vector<char> buffer(4096);
  const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) return {};
  const std::string exe(buffer.data(), static_cast<std::size_t>(length));
  const std::size_t cut = exe.rfind('/');
  if (cut == std::string::npos) return {};
  return cut == 0 ? std::string("/") : exe.substr(0, cut);
}

}  // namespace sorvel::platform
