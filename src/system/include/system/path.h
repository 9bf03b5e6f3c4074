#pragma once

#include <string>

namespace sorvel::platform {

/// The path separator of this platform, which also splits a path into its components.
std::u16string PathSeparator();

/// The folder without separators at its end ("/" stays "/"), as ParentFolder gives folders.
template <class String>
String WithoutTrailingSeparators(String folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

/// The folder that holds `path`: "." for a bare name, "/" for a name in the root.
template <class String>
String ParentFolder(const String& path) {
  const auto slash = path.rfind('/');
  if (slash == String::npos) return String(1, '.');
  if (slash == 0) return String(1, '/');
  return path.substr(0, slash);
}

/// The last component of `path`, separators at its end left out ("" for the root).
template <class String>
String LastComponent(const String& path) {
  const String trimmed = WithoutTrailingSeparators(path);
  const auto slash = trimmed.rfind('/');
  if (slash == String::npos) return trimmed;
  return trimmed.substr(slash + 1);
}

/// The folder and the name with one separator between them, also after a root or a folder
/// written with a separator at its end.
template <class String>
String JoinPath(const String& folder, const String& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + String(1, '/') + name;
}

}  // namespace sorvel::platform
