#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli_options.h"
#include "core/program_state.h"
#include "engine/add_dir_str.h"
#include "engine/copy_run.h"

namespace sorvel::cli {

/// The system's bytes of a path as the standard library takes them: as they are on POSIX, read as
/// UTF-8 on Windows (a plain string would be read there in the ANSI code page); and back.
std::filesystem::path FsPath(const std::string& bytes);
std::string BytesOf(const std::filesystem::path& path);

/// The settings file the window reads: beside the program's folder, else the user's
/// configuration folder; `--settings` names another.
std::string SettingsFileFor(const CliOptions& options);

/// The window's saved state from the settings file at `path`, read only. A missing file gives
/// the state of a first start, unless `must_exist`. Throws UsageError for a file that cannot be read.
ProgramState LoadSavedState(const std::string& path, bool must_exist);

/// The replacement table of a file of "before TAB after" lines, in order. Throws UsageError.
FileChgTable ReadTableFile(const std::string& path);

/// The files a run copies: one source folder and the names in it, as the window captures them.
struct CapturedFiles {
  std::u16string folder;
  std::vector<std::u16string> names;  ///< paths below the folder with subfolders
};

/// The files of the SOURCE words: a file itself, a folder its files (its tree with subfolders).
/// Throws UsageError for a source that is missing or in another folder than the first.
CapturedFiles CaptureSources(const std::vector<std::string>& sources, bool sub_folders);

/// The naming inputs of a run: the saved ones, with the command line's in their place.
AddDirInputs NamingInputs(const ProgramState& saved, const NamingOverrides& overrides, const std::u16string& folder);

/// A run's request with the naming inputs it was built from.
struct RunRequest {
  CopyRequest copy;
  AddDirInputs naming;
};

/// The run's request, built as the window builds it from its inputs: the saved settings with the
/// command line's in their place. Throws UsageError.
RunRequest MakeRequest(const ProgramState& saved, const CliOptions& options, const CapturedFiles& files,
                        const std::u16string& destination);

/// The naming settings a run's log records, as the window records them.
std::vector<std::pair<std::string, std::u16string>> LoggedSettings(const AddDirInputs& inputs);

/// A path of the command line, absolute and without "." or ".." components.
std::u16string AbsolutePath(const std::string& path);

}  // namespace sorvel::cli
