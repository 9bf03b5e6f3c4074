/*
 * Copies a folder's entries through the engine's CopyRun without a window and turns what the run
 * reports into lines of text on a stream. CopyFolderHeadless fills the run's state from a folder
 * listing; the host remembers whether an error was reported, and that becomes the return value.
 */
#include "platform/headless_copy_host.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "core/program_state.h"
#include "core/utf.h"
#include "platform/file_system.h"
#include "platform/system_path.h"

namespace sorvel::platform {

void HeadlessCopyHost::ShowInfo(const std::u16string& text) { out_ << "info " << ToUtf8(text) << "\n"; }

void HeadlessCopyHost::ReportError(const FailureInfo& failure) {
  out_ << "error " << failure.number << " " << ToUtf8(failure.description) << "\n";
  failed_ = true;
}

namespace {

class UnflushedFileSystem : public PosixFileSystem {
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
  // A directory iterator gives names in no fixed order; sorting makes runs over the same folder
  // repeatable.
  std::sort(names.begin(), names.end());

  ProgramState state;
  state.va_str_Path = TextOfSystemBytes(source);
  state.va_str_DirTo = TextOfSystemBytes(destination);
  // An empty entry takes index 0, so the names start at 1.
  state.va_ary_Files = {u""};
  for (const auto& name : names) state.va_ary_Files.push_back(TextOfSystemBytes(name));

  HeadlessCopyHost host(out);
  PosixFileSystem flushed;
  UnflushedFileSystem unflushed;
  CopyRun(state, CopyRunOptions{}, host, flush ? flushed : static_cast<PosixFileSystem&>(unflushed));
  out.flush();
  return !host.failed();
}

}  // namespace sorvel::platform
