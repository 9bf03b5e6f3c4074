#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace sorvel::ui {

/// Runs `work` on a thread of its own while the window's events go on without user input (it
/// repaints, nothing can be clicked), and gives its result; an exception it throws is thrown here.
void RunOffThread(const std::function<void()>& work);

template <class Result>
Result OffThread(const std::function<Result()>& work) {
  std::optional<Result> result;
  RunOffThread([&] { result.emplace(work()); });
  return std::move(*result);
}

}  // namespace sorvel::ui
