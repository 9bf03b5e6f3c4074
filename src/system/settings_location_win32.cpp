#include "system/settings_location.h"

#include <shlobj.h>

#include <vector>

#include "core/utf.h"
#include "system/files.h"
#include "system/path.h"
#include "system/win32.h"

namespace sorvel::platform {
namespace {

bool Exists(const std::string& path) {
  return ::GetFileAttributesW(LongPathOfUtf8(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// True when a file can be made in the folder: the only sure test on Windows, where access lists,
// a read-only medium and Program Files' protection each refuse in their own way. The probe goes
// away when its handle closes.
bool CanCreateFileIn(const std::string& folder, const std::string& base_name) {
  const std::wstring probe = LongPathOfUtf8(JoinPath(folder, TempFileName(base_name)));
  const Handle file(::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  return file.Valid();
}

}  // namespace

std::string SettingsFilePathFor(const std::string& program_folder, const std::string& base_name,
                                const std::string& config_folder) {
  const std::string name = base_name + ".ini";
  const std::string beside = JoinPath(program_folder, name);
  if (Exists(beside)) return beside;
  // An installed program's folder (Program Files) is not the user's to write: the settings move to
  // the user's application data.
  if (!program_folder.empty() && CanCreateFileIn(program_folder, name)) return beside;
  return JoinPath(config_folder, name);
}

std::string UserConfigFolder(const std::string& app) {
  wchar_t* folder = nullptr;
  std::string path;
  if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &folder))) {
    path = ToUtf8(FromWide(folder));
  }
  ::CoTaskMemFree(folder);
  if (path.empty()) return {};
  return JoinPath(path, app);
}

std::string ProgramFolder() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) {
      std::string exe = ToUtf8(FromWide({buffer.data(), length}));
      // The long form ("\\?\C:\...") is the one a program started by such a path is told.
      if (exe.starts_with("\\\\?\\") && !exe.starts_with("\\\\?\\UNC\\")) exe.erase(0, 4);
      return ParentFolder(exe);
    }
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace sorvel::platform
