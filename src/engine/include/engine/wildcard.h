#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sorvel {

/// A file-name pattern: "*" any run, "?" any one character, several patterns separated by ";".
/// Letters match regardless of ASCII case, and a pattern ending in ".*" also matches a name
/// without any "." ("*.*" lists every file, as users of the pattern box expect).
class Wildcard {
 public:
  explicit Wildcard(std::u16string_view patterns);

  bool Matches(std::u16string_view name) const;
  /// True when every name matches, so callers can skip the test.
  bool MatchesAll() const { return matches_all_; }

 private:
  std::vector<std::u16string> patterns_;
  bool matches_all_ = false;
};

/// One pattern against one name, without the ";" split.
bool WildcardMatch(std::u16string_view pattern, std::u16string_view name);

}  // namespace sorvel
