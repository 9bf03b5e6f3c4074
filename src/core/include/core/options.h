#pragma once

namespace sorvel {

/// The options of the "オプション" menu; every one is off unless the user turns it on. Their keys
/// and menu items are rows of the option table (option_table.h).
struct Options {
  bool sub_folders = false;  ///< list and copy the files of the folders under the source folder too
  bool verify = false;       ///< read each copy back from the storage and compare it with its source
  bool skip_same = false;    ///< copy nothing when a file of the same content holds the name already
  bool file_progress = false;  ///< the bar and status bar panel 1 follow the bytes of a large file
  bool notify = false;  ///< a long run, or one that ends unwatched, is told by a desktop notification

  bool operator==(const Options&) const = default;
};

/// Section of the options in the settings file.
inline constexpr char16_t kSecOption[] = u"Option";

}  // namespace sorvel
