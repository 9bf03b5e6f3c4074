#pragma once

#include <QString>
#include <string>

namespace sorvel::platform {

/// The settings file of the executable at `executable_path`: "<base name>.ini" beside it, where
/// such a file exists or the folder can be written; otherwise "<base name>.ini" in `config_folder`.
QString SettingsFilePathFor(const QString& executable_path, const QString& config_folder);

/// The running program's settings file, with the user's configuration folder as the fallback.
QString SettingsFilePath();

/// The path as the file system functions take it.
std::string LocalPath(const QString& path);

}  // namespace sorvel::platform
