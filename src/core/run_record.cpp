#include "core/run_record.h"

#include <string>

#include "core/settings.h"
#include "core/utf.h"

namespace sorvel {

void LoadRunLogRuns(RunRecordOptions& options, const Profile& profile) {
  options.log_runs = RunRecordOptions::kDefaultLogRuns;
  const std::string runs = ToUtf8(profile.Get(kSecRunRecord, kKeyRunLogRuns));
  if (!runs.empty() && runs.size() <= 6 && runs.find_first_not_of("0123456789") == std::string::npos) {
    const std::size_t n = std::stoul(runs);
    if (n >= 1) options.log_runs = n;
  }
}

}  // namespace sorvel
