#pragma once

#include <functional>
#include <string>
#include <vector>

namespace sorvel::test {

/// A way the system asks the program to end, sent to the test program itself.
struct TerminationRequest {
  std::string name;
  std::function<void()> send;
};

/// The ways this system asks a program to end that reach the window as a close.
std::vector<TerminationRequest> TerminationRequests();

}  // namespace sorvel::test
