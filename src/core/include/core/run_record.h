#pragma once

#include <cstddef>

#include "core/options.h"

namespace sorvel {

class Profile;

/// What the program keeps of each copy run beyond the design. The log is on unless turned off, so
/// that a run can be undone without any preparation; the summary is off unless turned on. Both
/// switches are rows of the option table (option_table.h).
struct RunRecordOptions {
  static constexpr std::size_t kDefaultLogRuns = 50;

  bool summary = false;  ///< status bar panel 1 says what the last run did
  bool log = true;       ///< every run is written to the run log, from which it can be undone
  std::size_t log_runs = kDefaultLogRuns;  ///< the runs the log keeps, at least 1

  bool operator==(const RunRecordOptions&) const = default;
};

/// Section and key of the count of runs in the settings file: the section of the other options.
inline constexpr const char16_t* kSecRunRecord = kSecOption;
inline constexpr char16_t kKeyRunLogRuns[] = u"RunLogRuns";

/// Reads the count of runs the log keeps; one that is not a whole number from 1 up (a missing key
/// included) gives the default. The program never writes it.
void LoadRunLogRuns(RunRecordOptions& options, const Profile& profile);

}  // namespace sorvel
