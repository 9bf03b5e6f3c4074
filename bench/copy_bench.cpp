// Headless copy run for timing: copies every file of a folder into a destination folder with
// the engine's real run and file operations, answering nothing and yielding to no window.
#include <iostream>
#include <string_view>

#include "support/headless_copy_host.h"

// --no-flush leaves out the end-of-run flush of the destination, to measure what it costs.
int main(int argc, char** argv) {
  const bool flush = !(argc == 4 && std::string_view(argv[1]) == "--no-flush");
  if (argc != (flush ? 3 : 4)) {
    std::cerr << "usage: copy_bench [--no-flush] SOURCE_FOLDER DESTINATION_FOLDER\n";
    return 2;
  }
  return sorvel::support::CopyFolderHeadless(argv[argc - 2], argv[argc - 1], std::cerr, flush) ? 0 : 1;
}
