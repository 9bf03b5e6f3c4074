// Headless copy run for timing: copies every file of a folder into a destination folder with
// the engine's real run and file operations, answering nothing and yielding to no window.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "core/utf.h"
#include "engine/copy_run.h"
#include "platform/file_system.h"

namespace {

class BenchHost : public sorvel::CopyHost {
 public:
  void Yield(sorvel::YieldPoint) override {}
  sorvel::Answer AskQuestion(const std::u16string&) override { return sorvel::Answer::kCancel; }
  void ShowInfo(const std::u16string& text) override { std::cerr << sorvel::ToUtf8(text) << "\n"; }
  void FocusSelect() override {}
  void SetProgress(const sorvel::Progress&) override {}
  void SetCtrlEnabled(bool) override {}
  void RefreshFileList() override {}
  void ShowFileCount() override {}
  void EnterDestinationHistory() override {}
  void ReportError(const sorvel::FailureInfo& f) override {
    std::cerr << "error " << f.number << " " << sorvel::ToUtf8(f.description) << "\n";
    failed = true;
  }
  bool failed = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: copy_bench SOURCE_FOLDER DESTINATION_FOLDER\n";
    return 2;
  }
  sorvel::ProgramState state;
  state.va_str_Path = sorvel::FromUtf8(argv[1]);
  state.va_str_DirTo = sorvel::FromUtf8(argv[2]);
  // The file list gives its names in sorted order; so does this capture.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  state.va_ary_Files = {u""};
  for (const auto& name : names) state.va_ary_Files.push_back(sorvel::FromUtf8(name));

  BenchHost host;
  sorvel::platform::PosixFileSystem fs;
  sorvel::CopyRun(state, sorvel::CopyRunOptions{}, host, fs);
  return host.failed ? 1 : 0;
}
