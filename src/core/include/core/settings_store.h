#pragma once

#include "core/program_state.h"
#include "core/settings.h"

namespace sorvel {

/// Where the state's settings and histories are kept between runs of the program.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  /// Reads the stored settings into the state. Throws when the store exists but cannot be read.
  virtual void Load(ProgramState& state, const YieldFn& yield) = 0;
  /// Writes the state back, keeping what the store holds beyond the program's keys. Throws on
  /// failure; what was stored before is then intact.
  virtual void Save(const ProgramState& state, const YieldFn& yield) = 0;
};

}  // namespace sorvel
