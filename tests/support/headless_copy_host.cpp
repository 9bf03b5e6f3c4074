#include "support/headless_copy_host.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <vector>

#include "core/program_state.h"
#include "core/utf.h"
#include "engine/copy_run.h"
#include "copying/posix_file_system.h"
#include "system/system_path.h"

namespace sorvel::support {

void HeadlessCopyHost::ShowInfo(const std::u16string& text) { out_ << "info " << ToUtf8(text) << "\n"; }

void HeadlessCopyHost::ReportError(const FailureInfo& failure) {
  out_ << "error " << failure.number << " " << ToUtf8(failure.description) << "\n";
  failed_ = true;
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
  request.failure_source = u"CopyFolderHeadless";
  request.verify = options.verify;
  request.skip_same = options.skip_same;

  HeadlessCopyHost host(out);
  platform::PosixFileSystem flushed;
  UnflushedFileSystem unflushed;
  std::int16_t stop = kFalse;
  CopyRun(request, stop, host, options.flush ? flushed : static_cast<platform::PosixFileSystem&>(unflushed));
  out.flush();
  return !host.failed();
}

}  // namespace sorvel::support
