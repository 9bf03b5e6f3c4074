/*
 * Splits and joins paths at "/" as plain text, without looking at the disk. Each template serves
 * narrow and UTF-16 strings, and the overload pairs at the end forward to them. The last component
 * is cut from a trimmed path, the parent from the path as given.
 */
#include "system/path.h"

namespace sorvel::platform {
namespace {

// One character is kept, so "/" and "///" both end as "/".
template <class String>
String TrimmedFolder(String folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

template <class String>
String ParentOf(const String& path) {
  const auto slash = path.rfind('/');
  if (slash == String::npos) return String(1, '.');
  // "/a" gives "/", where the cut below would leave nothing.
  if (slash == 0) return String(1, '/');
  return path.substr(0, slash);
}

template <class String>
String LastOf(const String& path) {
  const String trimmed = TrimmedFolder(path);
  const auto slash = trimmed.rfind('/');
  if (slash == String::npos) return trimmed;
  // A root is still "/" after trimming, so this gives "".
  return trimmed.substr(slash + 1);
}

template <class String>
String Joined(const String& folder, const String& name) {
  if (folder.empty()) return name;
  // String(1, '/') makes the separator in either character type.
  return folder.back() == '/' ? folder + name : folder + String(1, '/') + name;
}

}  // namespace

std::u16string PathSeparator() { return u"/"; }

std::string WithoutTrailingSeparators(std::string folder) { return TrimmedFolder(std::move(folder)); }
std::u16string WithoutTrailingSeparators(std::u16string folder) { return TrimmedFolder(std::move(folder)); }
std::string ParentFolder(const std::string& path) { return ParentOf(path); }
std::u16string ParentFolder(const std::u16string& path) { return ParentOf(path); }
std::string LastComponent(const std::string& path) { return LastOf(path); }
std::u16string LastComponent(const std::u16string& path) { return LastOf(path); }
std::string JoinPath(const std::string& folder, const std::string& name) { return Joined(folder, name); }
std::u16string JoinPath(const std::u16string& folder, const std::u16string& name) { return Joined(folder, name); }

}  // namespace sorvel::platform
