#include "support/headless_copy_host.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <vector>

#include "copying/posix_file_system.h"
#include "core/program_state.h"
#include "core/utf.h"
#include "engine/copy_run.h"
#include "engine/run_messages.h"
#include "system/system_path.h"

namespace sorvel::support {

void HeadlessCopyHost::RunEnds(const CopyRunResult& result) {
  if (result.failure) {
    out_ << "error " << result.failure->number << " " << ToUtf8(result.failure->description) << "\n";
    failed_ = true;
    return;
  }
  if (result.end == RunEnd::kNoDestination) out_ << "info " << ToUtf8(NoDestinationText()) << "\n";
  if (result.end == RunEnd::kCreationFailed) out_ << "info " << ToUtf8(CreationFailedText()) << "\n";
  if (const std::u16string no_name = NoNameText(result); !no_name.empty()) out_ << "info " << ToUtf8(no_name) << "\n";
}

namespace {

class UnflushedFileSystem : public platform::PosixFileSystem {
 public:
  void Flush() override {}
};

}  // namespace

std::optional<int> ReadHeadlessOptions(int argc, char** argv, HeadlessOptions& options) {
  int i = 1;
  for (; i < argc && std::string_view(argv[i]).starts_with("--"); ++i) {
    const std::string_view word(argv[i]);
    if (word == "--verify") {
      options.verify = true;
    } else if (word == "--skip-same") {
      options.skip_same = true;
    } else if (word == "--no-flush") {
      options.flush = false;
    } else {
      return std::nullopt;
    }
  }
  return i;
}

bool CopyFolderHeadless(const std::string& source, const std::string& destination, std::ostream& out,
                        const HeadlessOptions& options) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(source)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());

  CopyRequest request;
  request.source_folder = platform::TextOfSystemBytes(source);
  request.destination = platform::TextOfSystemBytes(destination);
  request.files = {u""};
  for (const auto& name : names) request.files.push_back(platform::TextOfSystemBytes(name));
  request.verify = options.verify;
  request.skip_same = options.skip_same;

  HeadlessCopyHost host(out);
  platform::PosixFileSystem flushed;
  UnflushedFileSystem unflushed;
  std::int16_t stop = kFalse;
  CopyRun(request, stop, host, host, options.flush ? flushed : static_cast<platform::PosixFileSystem&>(unflushed));
  out.flush();
  return !host.failed();
}

}  // namespace sorvel::support
