#include "settings/ini_settings_store.h"

#include <filesystem>
#include <system_error>

#include "core/messages.h"
#include "core/option_table.h"
#include "core/run_record.h"
#include "settings/ini_file.h"
#include "system/atomic_file.h"
#include "system/system_path.h"

namespace sorvel::platform {
namespace {

// The configuration folder may not exist yet when the settings are saved there first.
void MakeFolderOf(const std::string& path) {
  const std::filesystem::path folder = FileSystemPath(path).parent_path();
  if (folder.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) throw std::system_error(ec, msg::kCannotCreateSettingsFolder + path);
}

}  // namespace

void IniSettingsStore::Load(ProgramState& state, const YieldFn& yield) {
  IniFile ini;
  try {
    ini = IniFile::Load(path_, kMaxFileBytes);
  } catch (const FileTooLarge& e) {
    refused_ = true;
    throw std::system_error(e.code(), msg::kSettingsFileTooLarge + path_ + std::to_string(e.size()) +
                                          std::to_string(kMaxFileBytes >> 20));
  }
  LoadIni(state, ini, yield);
  LoadOptionSwitches(state, ini);
  LoadRunLogRuns(state.run_record, ini);
}

void IniSettingsStore::Save(const ProgramState& state, const YieldFn& yield) {
  // Writing the state read from no file over a file it did not read would lose that file.
  if (refused_) return;
  MakeFolderOf(path_);
  // The file is read again so that what it holds beyond the program's keys is kept as it is now.
  IniFile ini = IniFile::Load(path_, kMaxFileBytes);
  try {
    SaveIni(state, ini, yield);
    SaveOptionSwitches(state, ini);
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
