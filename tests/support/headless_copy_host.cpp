#include "support/headless_copy_host.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "core/program_state.h"
#include "core/utf.h"
#include "engine/copy_run.h"
#include "platform/file_system.h"
#include "platform/system_path.h"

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

bool CopyFolderHeadless(const std::string& source, const std::string& destination, std::ostream& out,
                        bool flush) {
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

  HeadlessCopyHost host(out);
  platform::PosixFileSystem flushed;
  UnflushedFileSystem unflushed;
  std::int16_t stop = kFalse;
  CopyRun(request, stop, host, flush ? flushed : static_cast<platform::PosixFileSystem&>(unflushed));
  out.flush();
  return !host.failed();
}

}  // namespace sorvel::support
