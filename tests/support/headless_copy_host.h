#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "engine/run_events.h"

namespace sorvel::support {

/// A caller without a window: it yields to nothing, gives the question the default answer
/// (Cancel) and, at the run's end, writes the closing message ("info TEXT") and the failure
/// ("error NUMBER DESCRIPTION") as lines to `out`.
class HeadlessCopyHost : public RunEvents, public RunQuestions {
 public:
  explicit HeadlessCopyHost(std::ostream& out) : out_(out) {}

  void RunEnds(const CopyRunResult& result) override;

  /// True once the run has taken the failure path.
  bool failed() const { return failed_; }

 private:
  std::ostream& out_;
  bool failed_ = false;
};

/// The options of the run, as the "オプション" menu sets them (all off unless asked for), and
/// whether it ends with its flush.
struct HeadlessOptions {
  bool verify = false;     ///< "--verify"
  bool skip_same = false;  ///< "--skip-same"
  bool flush = true;       ///< false: "--no-flush" leaves out the end-of-run flush, to measure it
};

/// Takes the leading option words of a command line; gives the index of the first other word,
/// or nothing when a word starting with "--" is not an option.
std::optional<int> ReadHeadlessOptions(int argc, char** argv, HeadlessOptions& options);

/// Copies every name of the source folder, in sorted order and with no added string, into the
/// destination with the real copy run. Gives false when the run took the failure path.
bool CopyFolderHeadless(const std::string& source, const std::string& destination, std::ostream& out,
                        const HeadlessOptions& options);

}  // namespace sorvel::support
