#pragma once

#include <string>

#include "core/settings_store.h"

namespace sorvel::platform {

/// The settings kept in an INI file: Load and Save walk the keys of the settings schema over the
/// file's document, and what the file holds beyond the program's keys is kept as it is.
class IniSettingsStore final : public SettingsStore {
 public:
  explicit IniSettingsStore(std::string path) : path_(std::move(path)) {}

  /// Reads the file (a missing one reads as empty and is not created) into the state.
  void Load(ProgramState& state, const YieldFn& yield) override;
  /// Reads the file again, writes the state into it and saves it atomically, creating the folders
  /// above it as needed. A failure part way still saves the keys written before it, as one write
  /// per key would have, and is then thrown to the caller.
  void Save(const ProgramState& state, const YieldFn& yield) override;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace sorvel::platform
