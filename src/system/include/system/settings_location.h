#pragma once

#include <string>

namespace sorvel::platform {

/// The settings file of a program in `program_folder` whose settings are named `base_name`:
/// "<base_name>.ini" beside it, where such a file exists or the folder can be written (never
/// under /usr; on Windows, where a file can be made there); otherwise "<base_name>.ini" in
/// `config_folder`.
std::string SettingsFilePathFor(const std::string& program_folder, const std::string& base_name,
                                const std::string& config_folder);

/// The user's configuration folder of the program: $XDG_CONFIG_HOME/<app>, else
/// ~/.config/<app>, empty when neither variable names a folder; on Windows %APPDATA%\<app> (the
/// roaming application data).
std::string UserConfigFolder(const std::string& app);

/// The folder of the running executable; empty when the system does not tell it.
std::string ProgramFolder();

}  // namespace sorvel::platform
