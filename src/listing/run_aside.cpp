/*
 * Runs a call on a detached thread, so neither the caller nor dropping the returned future waits
 * for it.
 */
#include <thread>

#include "listing/slow_mount.h"

namespace sorvel::platform {

std::shared_future<bool> RunAside(std::function<bool()> call) {
  std::packaged_task<bool()> task(std::move(call));
  std::shared_future<bool> result = task.get_future().share();
  std::thread(std::move(task)).detach();
  return result;
}

}  // namespace sorvel::platform
