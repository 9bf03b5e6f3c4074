#include "platform/ini_settings_store.h"

#include <filesystem>
#include <system_error>

#include "core/messages.h"
#include "platform/ini_file.h"

namespace sorvel::platform {
namespace {

// The configuration folder may not exist yet when the settings are saved there first.
void MakeFolderOf(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) throw std::system_error(ec, msg::kCannotCreateSettingsFolder + path);
}

}  // namespace

void IniSettingsStore::Load(ProgramState& state, const YieldFn& yield) {
  const IniFile ini = IniFile::Load(path_);
  LoadIni(state, ini, yield);
}

void IniSettingsStore::Save(const ProgramState& state, const YieldFn& yield) {
  MakeFolderOf(path_);
  // The file is read again so that what it holds beyond the program's keys is kept as it is now.
  IniFile ini = IniFile::Load(path_);
  try {
    SaveIni(state, ini, yield);
  } catch (...) {
    // The first failure is the one reported; a failing save of the partial document adds nothing.
    try {
      ini.Save(path_);
    } catch (...) {
    }
    throw;
  }
  ini.Save(path_);
}

}  // namespace sorvel::platform
