// Runs one copy run from a source folder into a destination, for the fault scripts.
// Every name in the source folder is captured, in sorted order, with no added string.
// Exit status: 0 when the run ended normally, 3 when it took the failure path.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "core/utf.h"
#include "engine/copy_run.h"
#include "platform/file_system.h"

namespace {

class DriverHost : public sorvel::CopyHost {
 public:
  void Yield(sorvel::YieldPoint) override {}
  sorvel::Answer AskQuestion(const std::u16string&) override { return sorvel::Answer::kCancel; }
  void ShowInfo(const std::u16string& text) override { std::cout << "info " << sorvel::ToUtf8(text) << "\n"; }
  void FocusSelect() override {}
  void SetProgress(const sorvel::Progress&) override {}
  void SetCtrlEnabled(bool) override {}
  void RefreshFileList() override {}
  void ShowFileCount() override {}
  void EnterDestinationHistory() override {}
  void ReportError(const sorvel::FailureInfo& f) override {
    std::cout << "error " << f.number << " " << sorvel::ToUtf8(f.description) << "\n";
    failed = true;
  }
  bool failed = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: copy_fault_driver SOURCE_FOLDER DESTINATION_FOLDER\n";
    return 2;
  }
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());

  sorvel::ProgramState state;
  state.va_str_Path = sorvel::FromUtf8(argv[1]);
  state.va_str_DirTo = sorvel::FromUtf8(argv[2]);
  state.va_ary_Files = {u""};
  for (const auto& name : names) state.va_ary_Files.push_back(sorvel::FromUtf8(name));

  DriverHost host;
  sorvel::platform::PosixFileSystem fs;
  sorvel::CopyRun(state, sorvel::CopyRunOptions{}, host, fs);
  std::cout.flush();
  return host.failed ? 3 : 0;
}
