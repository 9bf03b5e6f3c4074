#pragma once

#include <cstddef>

#include "core/options.h"

namespace sorvel {

/// What the program keeps of each copy run beyond the design. The log is on unless turned off, so
/// that a run can be undone without any preparation; the summary is off unless turned on.
struct RunRecordOptions {
  static constexpr std::size_t kDefaultLogRuns = 50;

  bool summary = false;  ///< status bar panel 1 says what the last run did
  bool log = true;       ///< every run is written to the run log, from which it can be undone
  std::size_t log_runs = kDefaultLogRuns;  ///< the runs the log keeps, at least 1

  bool operator==(const RunRecordOptions&) const = default;
};

/// Section and keys in the settings file: the section of the other options.
inline constexpr const char16_t* kSecRunRecord = kSecOption;
inline constexpr char16_t kKeyRunSummary[] = u"RunSummary";
inline constexpr char16_t kKeyRunLog[] = u"RunLog";
inline constexpr char16_t kKeyRunLogRuns[] = u"RunLogRuns";

/// Reads the options: "1" turns one on and "0" off, anything else (a missing key included) gives
/// its default; a count of runs that is not a whole number from 1 up gives the default.
void LoadRunRecordOptions(RunRecordOptions& options, const Profile& profile);

/// Writes "1" for an option that is on and "0" for one that is off; one at its default only where
/// the file holds its key already, so that a file whose options were never changed keeps exactly
/// the keys it had.
void SaveRunRecordOptions(const RunRecordOptions& options, Profile& profile);

}  // namespace sorvel
