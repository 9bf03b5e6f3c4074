// Headless copy run for timing: copies every file of a folder into a destination folder with
// the engine's real run and file operations, answering nothing and yielding to no window.
#include <iostream>
#include <string_view>

#include "support/headless_copy_host.h"

// --no-flush leaves out the end-of-run flush of the destination, to measure what it costs;
// --verify and --skip-same turn on the options of the same names.
int main(int argc, char** argv) {
  sorvel::support::HeadlessOptions options;
  const std::optional<int> first = sorvel::support::ReadHeadlessOptions(argc, argv, options);
  if (!first || argc - *first != 2) {
    std::cerr << "usage: copy_bench [--no-flush] [--verify] [--skip-same] SOURCE_FOLDER "
                 "DESTINATION_FOLDER\n";
    return 2;
  }
  return sorvel::support::CopyFolderHeadless(argv[*first], argv[*first + 1], std::cerr, options) ? 0 : 1;
}
