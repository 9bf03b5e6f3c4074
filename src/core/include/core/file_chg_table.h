#pragma once

#include <array>
#include <stdexcept>
#include <string>

#include "core/messages.h"

namespace sorvel {

/// One before/after pair of the replacement table.
struct FileChgPair {
  std::u16string before;  ///< column 1: the text to find
  std::u16string after;   ///< column 2: the text put in its place

  bool InUse() const { return !before.empty() || !after.empty(); }
  bool operator==(const FileChgPair&) const = default;
};

/// The replacement table: 32 pairs numbered 1 to 32.
class FileChgTable {
 public:
  static constexpr int kPairs = 32;

  FileChgPair& operator()(int n) { return pairs_.at(Index(n)); }
  const FileChgPair& operator()(int n) const { return pairs_.at(Index(n)); }

  /// Cell (r, c) as the settings file numbers it: c = 1 before, c = 2 after.
  std::u16string& Cell(int r, int c) { return c == 1 ? (*this)(r).before : (*this)(r).after; }
  const std::u16string& Cell(int r, int c) const { return c == 1 ? (*this)(r).before : (*this)(r).after; }

  bool operator==(const FileChgTable&) const = default;

 private:
  static std::size_t Index(int n) {
    if (n < 1 || n > kPairs) throw std::out_of_range(msg::kPairOutOfRange);
    return static_cast<std::size_t>(n - 1);
  }
  std::array<FileChgPair, kPairs> pairs_{};
};

}  // namespace sorvel
