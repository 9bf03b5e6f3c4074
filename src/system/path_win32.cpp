/*
 * Splits and joins Windows paths as plain text, without asking the system. RootLength measures the
 * part that must stay whole, and trimming, the parent and the last component work only to the
 * right of it. Both separators are understood, but joining adds a backslash. The templates serve
 * narrow and UTF-16 text alike, and the overload pairs at the end forward to them.
 */
#include "system/path.h"

#include <string_view>

namespace sorvel::platform {
namespace {

template <class Char>
bool IsSeparator(Char c) {
  return c == Char('\\') || c == Char('/');
}

// Past `parts` components after `at` and the separator that ends each ("server\share\").
template <class String>
std::size_t PastComponents(const String& path, std::size_t at, int parts) {
  // From 2, "\\server\share\a" stops at 15; a path that ends early gives its own length.
  for (int part = 0; part < parts && at < path.size(); ++part) {
    while (at < path.size() && !IsSeparator(path[at])) ++at;
    if (at < path.size()) ++at;
  }
  return at;
}

// The prefix with either separator for "\\" and either case for a letter.
template <class String>
bool StartsWithPrefix(const String& path, std::string_view prefix) {
  using Char = typename String::value_type;
  if (path.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const char p = prefix[i];
    // Bit 0x20 turns 'U' into 'u' and leaves '?' unchanged, so a prefix must be given with capital
    // letters.
    if (p == '\\' ? !IsSeparator(path[i]) : path[i] != Char(p) && path[i] != Char(p | 0x20)) return false;
  }
  return true;
}

// The root at the start of the path: "C:\" (3), "C:" (2), "\" (1), "\\server\share\" and the
// long forms "\\?\C:\" and "\\?\UNC\server\share\"; 0 for a relative path.
template <class String>
std::size_t RootLength(const String& path) {
  // Tested before the shorter "\\?\", which such a path also matches; "\\?\UNC\server\share\a"
  // gives 21.
  if (StartsWithPrefix(path, "\\\\?\\UNC\\")) return PastComponents(path, 8, 2);
  std::size_t drive_at = 0;
  if (StartsWithPrefix(path, "\\\\?\\")) drive_at = 4;
  const String rest = path.substr(drive_at);
  // "\\?\C:\a" gives 4 + 3 = 7, "C:a" gives 2.
  if (rest.size() >= 2 && rest[1] == ':') return drive_at + (rest.size() >= 3 && IsSeparator(rest[2]) ? 3 : 2);
  if (drive_at > 0) return drive_at;
  // Comes after the long forms, which also begin with two separators.
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) return PastComponents(path, 2, 2);
  return !path.empty() && IsSeparator(path[0]) ? 1 : 0;
}

template <class String>
std::size_t LastSeparator(const String& path, std::size_t root) {
  // The index runs from size - 1 down to root itself; decrementing inside the test ends the loop
  // correctly at root 0, although the index is unsigned.
  for (std::size_t i = path.size(); i-- > root;) {
    if (IsSeparator(path[i])) return i;
  }
  return String::npos;
}

template <class String>
String TrimmedFolder(String folder) {
  const std::size_t root = RootLength(folder);
  while (folder.size() > 1 && folder.size() > root && IsSeparator(folder.back())) folder.pop_back();
  return folder;
}

template <class String>
String ParentOf(const String& path) {
  const std::size_t root = RootLength(path);
  const std::size_t slash = LastSeparator(path, root);
  // "C:\a" gives "C:\", a bare name gives ".".
  if (slash == String::npos) return root > 0 ? path.substr(0, root) : String(1, '.');
  return path.substr(0, slash);
}

template <class String>
String LastOf(const String& path) {
  const String trimmed = TrimmedFolder(path);
  const std::size_t root = RootLength(trimmed);
  if (trimmed.size() <= root) return String();
  const std::size_t slash = LastSeparator(trimmed, root);
  // Without a separator the name starts right after the root: "C:a" gives "a".
  return trimmed.substr(slash == String::npos ? root : slash + 1);
}

template <class String>
String Joined(const String& folder, const String& name) {
  // A separator here would turn a relative name into a rooted one.
  if (folder.empty()) return name;
  return IsSeparator(folder.back()) ? folder + name : folder + String(1, '\\') + name;
}

}  // namespace

std::u16string PathSeparator() { return u"\\"; }

std::string WithoutTrailingSeparators(std::string folder) { return TrimmedFolder(std::move(folder)); }
std::u16string WithoutTrailingSeparators(std::u16string folder) { return TrimmedFolder(std::move(folder)); }
std::string ParentFolder(const std::string& path) { return ParentOf(path); }
std::u16string ParentFolder(const std::u16string& path) { return ParentOf(path); }
std::string LastComponent(const std::string& path) { return LastOf(path); }
std::u16string LastComponent(const std::u16string& path) { return LastOf(path); }
std::string JoinPath(const std::string& folder, const std::string& name) { return Joined(folder, name); }
std::u16string JoinPath(const std::u16string& folder, const std::u16string& name) { return Joined(folder, name); }

}  // namespace sorvel::platform
