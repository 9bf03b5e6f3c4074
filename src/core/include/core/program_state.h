#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/file_chg_table.h"
#include "core/options.h"
#include "core/run_record.h"
#include "core/slot_list.h"

namespace sorvel {

/// Truth values kept in integers.
inline constexpr std::int16_t kTrue = -1;
inline constexpr std::int16_t kFalse = 0;

/// The program-wide state: the values every part of the program shares, kept in one place.
struct ProgramState {
  std::u16string va_str_Path;                 ///< source folder as the folder list gives it
  std::vector<std::u16string> va_ary_Files;   ///< slot 0 always empty, 1..n the captured names
  std::u16string va_str_AddDirStr;            ///< the added directory string
  SlotList<1, 32> va_ary_DirSep;              ///< separator history
  std::u16string va_str_DirSep;               ///< current separator
  FileChgTable va_ary_FileChg;                ///< replacement table
  SlotList<1, 32> va_ary_AddHead;             ///< head text history
  std::u16string va_str_AddHead;              ///< current head text
  SlotList<1, 32> va_ary_AddFoot;             ///< foot text history
  std::u16string va_str_AddFoot;              ///< current foot text
  SlotList<0, 32> va_ary_FilePattern;         ///< slot 0 fixed "*.*", 1..32 pattern history
  SlotList<1, 256> va_ary_DirTo;              ///< destination history
  std::u16string va_str_DirTo;                ///< destination folder
  std::int16_t va_int_Stop = kFalse;          ///< -1 when a stop of the copy run is requested
  std::u16string va_str_NgChar;               ///< characters a file name may not hold

  /// The options of the "オプション" menu, kept in the settings file's [Option] section.
  Options options;
  /// What the program keeps of each copy run, kept in the settings file's [Option] section.
  RunRecordOptions run_record;

  /// Application-wide values outside the module state.
  std::u16string help_file_path;
};

/// The nine characters a file name may not hold, in their fixed order.
inline constexpr char16_t kNgChars[] = u"\\/:*?\"<>|";

/// The fixed slot 0 of the pattern list.
inline constexpr char16_t kAllFilesPattern[] = u"*.*";

/// Completes the state after the settings are read.
void InitValues(ProgramState& state);

}  // namespace sorvel
