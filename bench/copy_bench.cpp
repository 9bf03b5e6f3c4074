// Headless copy run for timing: copies every file of a folder into a destination folder with
// the engine's real run and file operations, answering nothing and yielding to no window.
#include <iostream>

#include "support/headless_copy_host.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: copy_bench SOURCE_FOLDER DESTINATION_FOLDER\n";
    return 2;
  }
  return sorvel::support::CopyFolderHeadless(argv[1], argv[2], std::cerr) ? 0 : 1;
}
