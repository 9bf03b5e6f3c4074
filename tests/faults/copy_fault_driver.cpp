// Runs one copy run from a source folder into a destination, for the fault scripts.
// Every name in the source folder is captured, in sorted order, with no added string.
// Exit status: 0 when the run ended normally, 3 when it took the failure path.
#include <iostream>

#include "support/headless_copy_host.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: copy_fault_driver SOURCE_FOLDER DESTINATION_FOLDER\n";
    return 2;
  }
  return sorvel::support::CopyFolderHeadless(argv[1], argv[2], std::cout) ? 0 : 3;
}
