#pragma once

#include <string>

namespace sorvel::platform {

/// The path separator this system writes; splitting also takes "/" on Windows.
std::u16string PathSeparator();

/// The folder without separators at its end; a root ("/", "C:\", "\\server\share\") stays whole.
std::string WithoutTrailingSeparators(std::string folder);
std::u16string WithoutTrailingSeparators(std::u16string folder);

/// The folder that holds `path`: "." for a bare name, the root for a name in the root.
std::string ParentFolder(const std::string& path);
std::u16string ParentFolder(const std::u16string& path);

/// The last component of `path`, separators at its end left out ("" for a root).
std::string LastComponent(const std::string& path);
std::u16string LastComponent(const std::u16string& path);

/// The folder and the name with one separator between them, also after a root or a folder
/// written with a separator at its end.
std::string JoinPath(const std::string& folder, const std::string& name);
std::u16string JoinPath(const std::u16string& folder, const std::u16string& name);

}  // namespace sorvel::platform
