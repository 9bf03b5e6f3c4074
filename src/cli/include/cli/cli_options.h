#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sorvel::cli {

/// A command line that cannot be run: status 2, the message on one line.
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::u16string& message);
  const std::u16string& message() const { return message_; }

 private:
  std::u16string message_;
};

/// The naming inputs given on the command line in place of the saved ones.
struct NamingOverrides {
  std::optional<std::u16string> separator;
  std::optional<std::u16string> head;
  std::optional<std::u16string> foot;
  std::optional<std::u16string> skip_head;   ///< decimal digits
  std::optional<std::u16string> skip_tail;   ///< decimal digits
  std::optional<std::u16string> max_length;  ///< decimal digits
  std::optional<bool> add_before;
  std::optional<std::string> table_file;
};

enum class Mode { kCopy, kDryRun, kRuns, kUndo, kHelp, kVersion };

struct CliOptions {
  Mode mode = Mode::kCopy;
  NamingOverrides naming;
  std::optional<std::string> settings_file;
  bool sub_folders = false;
  bool verify = false;
  bool skip_same = false;
  bool create = false;  ///< a missing destination is made (one level)
  bool json = false;
  bool yes = false;     ///< undo without asking
  std::vector<std::string> sources;  ///< as given, bytes
  std::string destination;
  std::optional<std::string> run;  ///< the run to undo, as given
};

/// Reads the words after the program's name. Throws UsageError.
CliOptions ParseCommandLine(const std::vector<std::string>& args);

/// The text of --help.
std::u16string UsageText();

}  // namespace sorvel::cli
