// Headless copy run for timing: copies every file of a folder into a destination folder with
// the engine's real run and file operations, answering nothing and yielding to no window.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "copying/posix_file_system.h"
#include "core/program_state.h"
#include "engine/copy_run.h"
#include "support/headless_copy_host.h"
#include "system/system_path.h"

namespace {

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

class UnflushedFileSystem : public sorvel::platform::PosixFileSystem {
 public:
  void Flush() override {}
};

}  // namespace

// --no-flush leaves out the end-of-run flush of the destination, to measure what it costs;
// --verify and --skip-same turn on the options of the same names. --run-ms prints the run's own
// time ("run_ms N"): from the call of the copy run, its request made, to its return, the flush
// included; without the process's start and the listing of the source folder; and the page faults
// of that time ("run_faults N"), as the window's probe gives them.
int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  const auto timing = std::find_if(args.begin() + 1, args.end(), [](const char* a) { return std::string_view(a) == "--run-ms"; });
  const bool print_ms = timing != args.end();
  if (print_ms) args.erase(timing);
  sorvel::support::HeadlessOptions options;
  const std::optional<int> first = sorvel::support::ReadHeadlessOptions(static_cast<int>(args.size()), args.data(), options);
  if (!first || static_cast<int>(args.size()) - *first != 2) {
    std::cerr << "usage: copy_bench [--no-flush] [--verify] [--skip-same] [--run-ms] SOURCE_FOLDER "
                 "DESTINATION_FOLDER\n";
    return 2;
  }
  const std::string source = args[static_cast<std::size_t>(*first)];
  const std::string destination = args[static_cast<std::size_t>(*first) + 1];

  // Every name of the source folder in sorted order, with no added string.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(source)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  sorvel::CopyRequest request;
  request.source_folder = sorvel::platform::TextOfSystemBytes(source);
  request.destination = sorvel::platform::TextOfSystemBytes(destination);
  request.files = {u""};
  for (const auto& name : names) request.files.push_back(sorvel::platform::TextOfSystemBytes(name));
  request.verify = options.verify;
  request.skip_same = options.skip_same;

  sorvel::support::HeadlessCopyHost host(std::cerr);
  sorvel::platform::PosixFileSystem flushed;
  UnflushedFileSystem unflushed;
  std::int16_t stop = sorvel::kFalse;
  const long faults0 = MinorFaults();
  const auto t0 = std::chrono::steady_clock::now();
  sorvel::CopyRun(request, stop, host, host,
                  options.flush ? flushed : static_cast<sorvel::platform::PosixFileSystem&>(unflushed));
  const std::chrono::duration<double, std::milli> run = std::chrono::steady_clock::now() - t0;
  if (print_ms) std::printf("run_ms %.3f\nrun_faults %ld\n", run.count(), MinorFaults() - faults0);
  return host.failed() ? 1 : 0;
}
