/*
 * Builds what a copy run needs from the parsed options, the saved settings and the disk. The
 * settings file is located and loaded into a ProgramState, the sources are reduced to one folder
 * plus a list of names, and MakeRequest joins both with the naming options into a RunRequest. Bad
 * input found on the way, such as a missing source or a malformed table, is thrown as UsageError.
 * LoggedSettings then flattens the naming inputs into key and value pairs.
 */
#include "cli/cli_request.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/utf.h"
#include "listing/file_lookup.h"
#include "listing/name_order.h"
#include "listing/tree_listing.h"
#include "settings/ini_settings_store.h"
#include "system/path.h"
#include "system/settings_location.h"
#include "system/system_path.h"

namespace sorvel::cli {

namespace {

std::u16string Shown(const std::string& bytes) { return platform::DisplayText(platform::TextOfSystemBytes(bytes)); }

std::u16string Shown(const std::u16string& path) { return platform::DisplayText(path); }

std::u16string Cause(const std::system_error& error) { return FromUtf8(error.code().message()); }

}  // namespace

// Going through char8_t makes the library read the bytes as UTF-8 instead of in the platform's
// narrow encoding. BytesOf is the reverse, so the two must change together.
std::filesystem::path FsPath(const std::string& bytes) {
  return std::filesystem::path(std::u8string(bytes.begin(), bytes.end()));
}

std::string BytesOf(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::string SettingsFileFor(const CliOptions& options) {
  if (options.settings_file) return *options.settings_file;
  // The window's own settings: named after it, whatever this program is called.
  return platform::SettingsFilePathFor(platform::ProgramFolder(), "Sorvel", platform::UserConfigFolder("Sorvel"));
}

ProgramState LoadSavedState(const std::string& path, bool must_exist) {
  ProgramState state;
  std::error_code missing;
  // The error_code form doesn't throw, so a path that can't be examined is handled like a missing
  // file: an error if must_exist is set, otherwise a state without loaded settings.
  if (!std::filesystem::exists(FsPath(path), missing)) {
    if (must_exist) throw UsageError(u"設定ファイルが見つかりません: " + Shown(path));
  } else {
    try {
      platform::IniSettingsStore(path).Load(state, [] {});
    } catch (const std::system_error& error) {
      throw UsageError(u"設定ファイルを読めません: " + Shown(path) + u": " + Cause(error));
    }
  }
  // Runs whether or not a file was loaded, so callers get an initialized state in both cases.
  InitValues(state);
  return state;
}

FileChgTable ReadTableFile(const std::string& path) {
  std::ifstream in(FsPath(path), std::ios::binary);
  if (!in) throw UsageError(u"置換表のファイルを読めません: " + Shown(path));
  FileChgTable table;
  int pair = 0;
  int line_number = 0;
  std::string line;
  while (std::getline(in, line)) {
    ++line_number;
    // The stream is binary, so the '\r' of a CRLF line end is still there and would otherwise
    // become part of the replacement text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) {
      throw UsageError(u"置換表の " + DecimalText(line_number) + u" 行目にタブがありません: " + Shown(path));
    }
    if (++pair > FileChgTable::kPairs) {
      throw UsageError(u"置換表は " + DecimalText(FileChgTable::kPairs) + u" 組までです: " + Shown(path));
    }
    // Cuts at the first tab, so further tabs belong to the replacement. Nothing after the tab
    // gives an empty replacement.
    table(pair).before = FromUtf8(std::string_view(line).substr(0, tab));
    table(pair).after = FromUtf8(std::string_view(line).substr(tab + 1));
  }
  return table;
}

std::u16string AbsolutePath(const std::string& path) {
  std::error_code error;
  // Resolves against the current folder, and falls back to the path as given if that fails.
  // Normalizing works on the text alone: "/a/b/../c" becomes "/a/c" without following links.
  std::filesystem::path absolute = std::filesystem::absolute(FsPath(path), error);
  if (error) absolute = FsPath(path);
  std::string text = BytesOf(absolute.lexically_normal());
  // Normalizing keeps a final separator, so without this "photos/" and "photos" would differ when
  // CaptureSources compares folders.
  return platform::TextOfSystemBytes(platform::WithoutTrailingSeparators(text));
}

CapturedFiles CaptureSources(const std::vector<std::string>& sources, bool sub_folders) {
  CapturedFiles captured;
  bool first = true;
  for (const std::string& source : sources) {
    const std::u16string path = AbsolutePath(source);
    std::error_code unreadable;
    const std::filesystem::file_status status = std::filesystem::status(FsPath(platform::SystemBytes(path)), unreadable);
    if (!std::filesystem::exists(status)) throw UsageError(u"コピー元が見つかりません: " + Shown(source));
    const bool folder = std::filesystem::is_directory(status);
    // A folder stands for itself and a file for its parent, so "in" and "in/a.txt" may be given
    // together. The first source sets the folder that the others must match, compared as text.
    const std::u16string folder_path = folder ? path : platform::ParentFolder(path);
    if (first) {
      captured.folder = folder_path;
      first = false;
    } else if (folder_path != captured.folder) {
      throw UsageError(u"コピー元は同じフォルダのものを指定してください: " + Shown(source) + u" (" +
                       Shown(captured.folder) + u" ではありません)");
    }
    std::vector<std::u16string> names;
    if (!folder) {
      names.push_back(platform::LastComponent(path));
    } else {
      try {
        if (sub_folders) {
          platform::TreeListing tree = platform::ListTree(path, Wildcard(u"*.*"));
          names = std::move(tree.files);
        } else {
          names = platform::ListFolder(path, platform::EntryKind::kFiles);
          platform::SortByName(names);
        }
      } catch (const std::system_error& error) {
        throw UsageError(u"コピー元フォルダを読めません: " + Shown(source) + u": " + Cause(error));
      }
    }
    for (std::u16string& name : names) {
      // Keeps the first occurrence, so a file given both by name and through its folder is listed
      // once. The search is linear, so the time grows with the square of the number of names.
      if (std::find(captured.names.begin(), captured.names.end(), name) == captured.names.end()) {
        captured.names.push_back(std::move(name));
      }
    }
  }
  return captured;
}

AddDirInputs NamingInputs(const ProgramState& saved, const NamingOverrides& overrides, const std::u16string& folder) {
  AddDirInputs in;
  in.path = folder;
  // A table file replaces the saved table as a whole; the two are not merged.
  in.table = overrides.table_file ? ReadTableFile(*overrides.table_file) : saved.va_ary_FileChg;
  // The window's number boxes start from the same values at every start.
  in.head_count = overrides.skip_head.value_or(u"0");
  in.foot_count = overrides.skip_tail.value_or(u"0");
  in.max_length = overrides.max_length.value_or(u"200");
  // value_or looks at whether the option was given, not at its content, so "--separator="
  // overrides a saved separator with an empty one.
  in.separator = overrides.separator.value_or(saved.va_str_DirSep);
  in.add_head = overrides.head.value_or(saved.va_str_AddHead);
  in.add_foot = overrides.foot.value_or(saved.va_str_AddFoot);
  in.delimiter = platform::PathSeparator();
  return in;
}

RunRequest MakeRequest(const ProgramState& saved, const CliOptions& options, const CapturedFiles& files,
                       const std::u16string& destination) {
  RunRequest made{.copy = {}, .naming = NamingInputs(saved, options.naming, files.folder)};
  const AddDirInputs& inputs = made.naming;
  CopyRequest& request = made.copy;
  request.source_folder = files.folder;
  // Slot 0 is an empty placeholder and the names start at index 1, so two names make a vector of
  // three. Code that walks files must skip the first entry.
  request.files.assign(1, std::u16string());
  request.files.insert(request.files.end(), files.names.begin(), files.names.end());
  request.destination = destination;
  request.add_dir_str = MakeAddDirStr(inputs);
  // The window always starts with "前" selected.
  request.add_before = options.naming.add_before.value_or(true);
  request.delimiter = platform::PathSeparator();
  if (options.sub_folders) request.naming_by_folder = inputs;
  request.verify = options.verify;
  request.skip_same = options.skip_same;
  return made;
}

std::vector<std::pair<std::string, std::u16string>> LoggedSettings(const AddDirInputs& inputs) {
  std::vector<std::pair<std::string, std::u16string>> settings = {
      {"separator", inputs.separator},   {"head", inputs.add_head},
      {"foot", inputs.add_foot},         {"head_count", inputs.head_count},
      {"foot_count", inputs.foot_count}, {"max_length", inputs.max_length}};
  for (int n = 1; n <= FileChgTable::kPairs; ++n) {
    const FileChgPair& pair = inputs.table(n);
    // Skipped pairs leave gaps in the numbering: with pairs 1 and 3 in use, the keys are
    // replace_1_* and replace_3_*, so a key still tells the pair's place in the table.
    if (!pair.InUse()) continue;
    settings.emplace_back("replace_" + std::to_string(n) + "_before", pair.before);
    settings.emplace_back("replace_" + std::to_string(n) + "_after", pair.after);
  }
  return settings;
}

}  // namespace sorvel::cli
