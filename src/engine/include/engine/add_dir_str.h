#pragma once

#include <string>

#include "core/file_chg_table.h"

namespace sorvel {

/// The naming settings as the window's boxes hold them, or a command line's arguments: what
/// builds the added directory string and where it goes in a name.
struct NamingSettings {
  FileChgTable table;         ///< replacement table
  std::u16string head_count;  ///< text of the head count box
  std::u16string foot_count;  ///< text of the foot count box
  std::u16string max_length;  ///< text of the maximum length box
  std::u16string separator;
  std::u16string add_head;
  std::u16string add_foot;
  bool add_before = true;     ///< "前" selected: the string goes before the base name
  bool operator==(const NamingSettings&) const = default;
};

/// What the added directory string is built from: the naming settings for names in one folder.
struct AddDirInputs : NamingSettings {
  std::u16string path;        ///< source folder
  std::u16string delimiter = u"/";  ///< the platform's path separator
  bool operator==(const AddDirInputs&) const = default;
};

/// Builds the added directory string: the components kept, replaced, joined, capped and framed,
/// with every character a file name may not hold turned into "_".
std::u16string MakeAddDirStr(const AddDirInputs& in);

}  // namespace sorvel
