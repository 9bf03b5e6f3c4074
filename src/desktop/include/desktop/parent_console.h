#pragma once

namespace sorvel::platform {

/// Lets what the program prints instead of opening its window (--help, --version, a wrong
/// argument) reach the console it was started from. A window program on Windows has none of its
/// own: it takes its starter's, for a program that ends once it has printed. Output sent to a file
/// or a pipe stays there; on POSIX the terminal is there already and nothing changes.
void PrintToStartingConsole();

}  // namespace sorvel::platform
