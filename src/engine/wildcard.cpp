/*
 * Matches file names against a list of wildcard patterns separated by semicolons, ignoring ASCII
 * case. The constructor splits and trims the list once; Matches then tries the patterns in turn
 * until one fits, unless the list was found to accept everything.
 */
#include "engine/wildcard.h"

namespace sorvel {
namespace {

char16_t FoldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

std::u16string_view Trim(std::u16string_view s) {
  while (!s.empty() && s.front() == u' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == u' ') s.remove_suffix(1);
  return s;
}

// Greedy match with one back-track point per "*": linear in practice and never exponential.
bool GlobMatch(std::u16string_view p, std::u16string_view n) {
  std::size_t pi = 0, ni = 0;
  std::size_t star = std::u16string_view::npos, resume = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == u'?' || FoldAscii(p[pi]) == FoldAscii(n[ni]))) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == u'*') {
      // The star first stands for nothing; resume marks where its run may grow from.
      star = pi++;
      resume = ni;
    } else if (star != std::u16string_view::npos) {
      // On a mismatch the latest star takes one more character and matching restarts after it. For
      // "*ab" against "aab", the second "a" fails against "b", the star takes the first "a", and
      // "ab" then fits.
      pi = star + 1;
      ni = ++resume;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == u'*') ++pi;
  return pi == p.size();
}

}  // namespace

bool WildcardMatch(std::u16string_view pattern, std::u16string_view name) {
  if (GlobMatch(pattern, name)) return true;
  // "name.*" also stands for "name" without an extension.
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == u".*" &&
      name.find(u'.') == std::u16string_view::npos) {
    // So "read*.*" accepts "readme", through "read*".
    return GlobMatch(pattern.substr(0, pattern.size() - 2), name);
  }
  return false;
}

Wildcard::Wildcard(std::u16string_view patterns) {
  std::size_t start = 0;
  // The last piece sets start to one past the size, which ends the loop; empty pieces, as in
  // "*.txt;;*.md", are skipped.
  while (start <= patterns.size()) {
    std::size_t end = patterns.find(u';', start);
    if (end == std::u16string_view::npos) end = patterns.size();
    const auto one = Trim(patterns.substr(start, end - start));
    if (!one.empty()) {
      if (one == u"*" || one == u"*.*") matches_all_ = true;
      patterns_.emplace_back(one);
    }
    start = end + 1;
  }
  // A box left empty lists every file rather than none.
  if (patterns_.empty()) matches_all_ = true;
}

bool Wildcard::Matches(std::u16string_view name) const {
  if (matches_all_) return true;
  for (const auto& p : patterns_) {
    if (WildcardMatch(p, name)) return true;
  }
  return false;
}

}  // namespace sorvel
