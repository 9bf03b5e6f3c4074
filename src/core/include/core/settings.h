#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/program_state.h"

namespace sorvel {

/// A settings document of sections and keys, as the settings file holds them.
class Profile {
 public:
  virtual ~Profile() = default;
  /// The value of a key, or the empty text when the section or the key is missing.
  virtual std::u16string Get(const std::u16string& section, const std::u16string& key) const = 0;
  /// Creates the section or the key as needed, or replaces the key's value.
  virtual void Set(const std::u16string& section, const std::u16string& key,
                   const std::u16string& value) = 0;
  /// Takes every occurrence of the key out of the section; a missing key is no failure.
  virtual void Remove(const std::u16string& section, const std::u16string& key) = 0;

  /// A value is one line of the file: a line break or a NUL cannot be stored in it.
  static bool Storable(std::u16string_view value) {
    return value.find_first_of(std::u16string_view(u"\r\n\0", 3)) == std::u16string_view::npos;
  }
};

/// Lets pending window events be processed; may be empty.
using YieldFn = std::function<void()>;

/// Reads the settings into the state, walking the keys of the settings schema (settings_schema.h):
/// every history slot and table cell is set, a single value only when the profile holds a
/// non-empty one.
void LoadIni(ProgramState& state, const Profile& profile, const YieldFn& yield);

/// Writes the state into the profile, walking the same keys in the same order as LoadIni; the keys
/// of empty slots and cells are removed, so that they read back empty.
void SaveIni(const ProgramState& state, Profile& profile, const YieldFn& yield);

}  // namespace sorvel
