#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "engine/copy_host.h"
#include "support/quiet_copy_host.h"

namespace sorvel::support {

/// A copy host without a window: it yields to nothing, answers the question with Cancel and
/// writes each message ("info TEXT") and failure ("error NUMBER DESCRIPTION") as lines to `out`.
class HeadlessCopyHost : public QuietCopyHost {
 public:
  explicit HeadlessCopyHost(std::ostream& out) : QuietCopyHost(Answer::kCancel), out_(out) {}

  void ShowInfo(const std::u16string& text) override;
  void ReportError(const FailureInfo& failure) override;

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
