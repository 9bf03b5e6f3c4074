#pragma once

#include <cstddef>
#include <string>

#include "core/settings_store.h"

namespace sorvel::platform {

/// The settings kept in an INI file: Load and Save walk the keys of the settings schema and the
/// rows of the option table over the file's document, and what the file holds beyond the
/// program's keys is kept as it is.
class IniSettingsStore final : public SettingsStore {
 public:
  /// The program writes files of some 30 KB; anything far beyond that is no settings file of its
  /// own, and reading it would cost memory and start-up time out of all proportion.
  static constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;

  explicit IniSettingsStore(std::string path) : path_(std::move(path)) {}

  /// Reads the file (a missing one reads as empty and is not created) into the state. A file
  /// above kMaxFileBytes is not read: std::system_error (EFBIG) says so in words for the user,
  /// and the store then never writes that file.
  void Load(ProgramState& state, const YieldFn& yield) override;
  /// Reads the file again, writes the state into it and saves it atomically, creating the folders
  /// above it as needed. A failure part way still saves the keys written before it, as one write
  /// per key would have, and is then thrown to the caller. Does nothing after a refused Load.
  void Save(const ProgramState& state, const YieldFn& yield) override;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  bool refused_ = false;  ///< the file was too large to read, so it is not written either
};

}  // namespace sorvel::platform
