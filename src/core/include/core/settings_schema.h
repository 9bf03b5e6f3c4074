#pragma once

#include <algorithm>
#include <string>
#include <type_traits>

#include "core/program_state.h"
#include "core/utf.h"

namespace sorvel {

/// How a key of the settings file is kept.
enum class Stored {
  kSingle,  ///< a value in use: read only when non-empty, written always, also when empty
  kSlot,    ///< a history slot or table cell: emptied and read every time, written only when non-empty
};

/// Sections of the settings file.
inline constexpr char16_t kSecSorvel[] = u"Sorvel";
inline constexpr char16_t kSecDirSep[] = u"DirectlySeparater";
inline constexpr char16_t kSecAddHead[] = u"AddHead";
inline constexpr char16_t kSecAddFoot[] = u"AddFoot";
inline constexpr char16_t kSecFileName[] = u"FileName";
inline constexpr char16_t kSecFilePattern[] = u"FilePattern";
inline constexpr char16_t kSecDirTo[] = u"DirTo";
inline constexpr char16_t kKeyPath[] = u"Path";

namespace detail {

// Slot 0 of the pattern list is fixed and never stored, so the stored history starts at 1.
template <class List, class Key, class Yield>
void WalkSlots(const std::u16string& section, List& list, Key& key, Yield& yield) {
  constexpr int kFirst = std::max(std::remove_const_t<List>::kLo, 1);
  for (int i = kFirst; i <= std::remove_const_t<List>::kHi; ++i) {
    key(section, section + DecimalText(i), Stored::kSlot, list(i));
    yield();
  }
}

}  // namespace detail

/// The settings schema: every key of the settings file with the state text it holds, in the one
/// order in which the settings are both read and written, with the points between keys where
/// pending window events are let through (after each history slot, table cell and table row).
/// `State` is ProgramState or const ProgramState; `key(section, name, Stored, text)` is called
/// per key and `yield()` at each of those points.
template <class State, class Key, class Yield>
  requires std::is_same_v<std::remove_const_t<State>, ProgramState>
void WalkSettings(State& state, Key&& key, Yield&& yield) {
  key(kSecSorvel, kKeyPath, Stored::kSingle, state.va_str_Path);
  key(kSecDirSep, kSecDirSep, Stored::kSingle, state.va_str_DirSep);
  detail::WalkSlots(kSecDirSep, state.va_ary_DirSep, key, yield);
  key(kSecAddHead, kSecAddHead, Stored::kSingle, state.va_str_AddHead);
  detail::WalkSlots(kSecAddHead, state.va_ary_AddHead, key, yield);
  key(kSecAddFoot, kSecAddFoot, Stored::kSingle, state.va_str_AddFoot);
  detail::WalkSlots(kSecAddFoot, state.va_ary_AddFoot, key, yield);
  for (int r = 1; r <= FileChgTable::kPairs; ++r) {
    for (int c = 1; c <= 2; ++c) {
      key(kSecFileName, u"FileName-" + DecimalText(r) + u"-" + DecimalText(c), Stored::kSlot,
          state.va_ary_FileChg.Cell(r, c));
      yield();
    }
    yield();
  }
  detail::WalkSlots(kSecFilePattern, state.va_ary_FilePattern, key, yield);
  key(kSecDirTo, kSecDirTo, Stored::kSingle, state.va_str_DirTo);
  detail::WalkSlots(kSecDirTo, state.va_ary_DirTo, key, yield);
}

}  // namespace sorvel
