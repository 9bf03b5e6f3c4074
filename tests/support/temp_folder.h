#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/utf.h"

namespace sorvel::testing {

/// The path of UTF-8 text (a POSIX path's bytes as they are): a narrow path would be read in the
/// ANSI code page on Windows.
inline std::filesystem::path PathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

/// The path as UTF-8 text (a POSIX path's bytes as they are).
inline std::string Utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

/// A path that a test may also hold as std::string: the system's bytes on POSIX (the path's own
/// conversion), UTF-8 on Windows, whose paths convert to wide text only.
class TestPath : public std::filesystem::path {
 public:
  TestPath(std::filesystem::path whole) : std::filesystem::path(std::move(whole)) {}
  template <class String, std::enable_if_t<std::is_same_v<String, std::string> &&
                                               !std::is_same_v<std::filesystem::path::value_type, char>,
                                           int> = 0>
  operator String() const {
    return Utf8(*this);
  }
};

/// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    std::random_device random;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
      path_ = base / ("sorvel-test-" + std::to_string(random()));
      if (std::filesystem::create_directory(path_)) {
        // The owner's alone, as mkdtemp makes it.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
        return;
      }
    }
    throw std::runtime_error("cannot make a temporary folder in " + Utf8(base));
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    std::error_code ignored;
    // Tests take write permission away (a folder's on POSIX, a read-only file's on Windows); the
    // owner may always give it back. Links are not followed out of the folder.
    const auto give_back = [&](const std::filesystem::path& path) {
      std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                   ignored);
    };
    give_back(path_);
    for (const auto& e : std::filesystem::recursive_directory_iterator(path_, ignored)) {
      if (!e.is_symlink(ignored)) give_back(e.path());
    }
    std::filesystem::remove_all(path_, ignored);
  }

  const std::filesystem::path& path() const { return path_; }
  TestPath operator/(const std::string& name) const { return path_ / PathOf(name); }

 private:
  std::filesystem::path path_;
};

/// The path as the engine's text.
inline std::u16string U16(const std::filesystem::path& path) { return FromUtf8(Utf8(path)); }

inline void WriteFile(const std::filesystem::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + Utf8(path));
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + Utf8(path));
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// Every name in the folder, hidden ones included, sorted.
inline std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(Utf8(entry.path().filename()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

/// Bytes that differ from one call to the next, so that a wrong offset shows.
inline std::string PatternBytes(std::size_t size, unsigned seed = 1) {
  std::string bytes(size, '\0');
  std::uint32_t x = seed * 2654435761u + 1;
  for (auto& b : bytes) {
    x = x * 1664525u + 1013904223u;
    b = static_cast<char>(x >> 24);
  }
  return bytes;
}

}  // namespace sorvel::testing
