#pragma once

namespace sorvel {

class Profile;

/// The options of the "オプション" menu; every one is off unless the user turns it on.
struct Options {
  bool sub_folders = false;  ///< list and copy the files of the folders under the source folder too
  bool verify = false;       ///< read each copy back from the storage and compare it with its source
  bool skip_same = false;    ///< copy nothing when a file of the same content holds the name already
  bool file_progress = false;  ///< the bar and status bar panel 1 follow the bytes of a large file

  bool operator==(const Options&) const = default;
};

/// Section and keys of the options in the settings file.
inline constexpr char16_t kSecOption[] = u"Option";
inline constexpr char16_t kKeySubFolders[] = u"SubFolders";
inline constexpr char16_t kKeyVerify[] = u"Verify";
inline constexpr char16_t kKeySkipSame[] = u"SkipSame";
inline constexpr char16_t kKeyFileProgress[] = u"FileProgress";

/// What an on/off key of that section means while the file does not hold it.
enum class SwitchDefault { kOff, kOn };

/// One on/off key of that section: "1" is on, "0" is off, anything else (a missing key included)
/// is its default.
bool LoadOptionSwitch(const Profile& profile, const char16_t* key, SwitchDefault by_default = SwitchDefault::kOff);

/// Writes "1" for on and "0" for off; a switch at its default is written only where the file
/// holds the key already, so that a file whose switches were never changed keeps exactly the
/// keys it had.
void SaveOptionSwitch(Profile& profile, const char16_t* key, bool on, SwitchDefault by_default = SwitchDefault::kOff);

/// Reads the options: "1" turns one on, anything else (a missing key included) leaves it off.
void LoadOptions(Options& options, const Profile& profile);

/// Writes "1" for an option that is on and "0" for one that is off, where the file holds its key
/// already; a file whose options were never turned on gets no key, so it holds exactly the keys
/// it held without the options.
void SaveOptions(const Options& options, Profile& profile);

}  // namespace sorvel
