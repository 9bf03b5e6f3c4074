#include "core/run_record.h"

#include <string>

#include "core/settings.h"
#include "core/utf.h"

namespace sorvel {
namespace {

void SaveSwitch(Profile& profile, const char16_t* key, bool on) {
  if (on) {
    profile.Set(kSecRunRecord, key, u"1");
  } else if (!profile.Get(kSecRunRecord, key).empty()) {
    profile.Set(kSecRunRecord, key, u"0");
  }
}

}  // namespace

void LoadRunRecordOptions(RunRecordOptions& options, const Profile& profile) {
  options.summary = profile.Get(kSecRunRecord, kKeyRunSummary) == u"1";
  options.log = profile.Get(kSecRunRecord, kKeyRunLog) == u"1";
  options.log_runs = RunRecordOptions::kDefaultLogRuns;
  const std::string runs = ToUtf8(profile.Get(kSecRunRecord, kKeyRunLogRuns));
  if (!runs.empty() && runs.size() <= 6 && runs.find_first_not_of("0123456789") == std::string::npos) {
    const std::size_t n = std::stoul(runs);
    if (n >= 1) options.log_runs = n;
  }
}

void SaveRunRecordOptions(const RunRecordOptions& options, Profile& profile) {
  SaveSwitch(profile, kKeyRunSummary, options.summary);
  SaveSwitch(profile, kKeyRunLog, options.log);
}

}  // namespace sorvel
