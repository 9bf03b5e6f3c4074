#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sorvel::platform {

/// The program's text of a file name or path as the system holds it, losslessly: UTF-8 is decoded,
/// and every byte that is not part of valid UTF-8 (a Latin-1 or Shift-JIS name from an old archive)
/// becomes the lone surrogate U+DC00 + byte, which SystemBytes turns back into that byte.
std::u16string TextOfSystemBytes(std::string_view bytes);

/// The bytes of a text for the system: the inverse of TextOfSystemBytes. A lone surrogate that no
/// byte gives (not U+DC80 to U+DCFF) is written as U+FFFD.
std::string SystemBytes(std::u16string_view text);

/// A name or path as the window shows it: escaped bytes are shown decoded as code page 932 where
/// they are valid there, else as Latin-1 (U+FFFD for C1 controls). For display only: the name
/// itself keeps its bytes.
std::u16string DisplayText(std::u16string_view text);

/// The path's bytes for a system call, or nothing when it holds U+0000: the call would stop at that
/// character and look at a shorter path than the one given (a dropped "file:///a%00b" is "/a").
std::optional<std::string> SystemPath(const std::u16string& path);

/// The path of the system's bytes as std::filesystem takes it: as they are on POSIX, decoded from
/// UTF-8 on Windows (where a narrow path would be read in the ANSI code page).
std::filesystem::path FileSystemPath(const std::string& bytes);

/// The same, throwing EINVAL for a path that holds U+0000.
std::string SystemPathOrThrow(const std::u16string& path);

}  // namespace sorvel::platform
