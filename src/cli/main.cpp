// sorvel-copy: Sorvel's copy run from the command line, without a window.
#include <iostream>

#include "cli/cli_main.h"

int main(int argc, char** argv) { return sorvel::cli::RunCommandLine(argc, argv, std::cin, std::cout, std::cerr); }
