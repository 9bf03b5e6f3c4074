#pragma once

#include <cstdint>
#include <string>

namespace sorvel {

/// File attributes as the pop-up names them.
struct FileAttr {
  bool read_only = false;
  bool hidden = false;
  bool system = false;
  bool directory = false;
  bool archive = false;
};

/// A byte count in kilobytes of 1,024 bytes, written "##,##0.00" (rounded half up).
std::u16string FormatKb(std::uint64_t bytes);

/// The attribute words in their fixed order, each framed by blanks, or " Normal ".
std::u16string AttributeWords(const FileAttr& attr);

/// The pop-up's four lines, each ended by CR LF: path, name, size in KB, attribute words.
std::u16string FileInfoText(const std::u16string& path, const std::u16string& name,
                            std::uint64_t bytes, const FileAttr& attr);

/// A file's path in a folder, with one separator between them also at a root.
std::u16string FilePathIn(const std::u16string& folder, const std::u16string& name,
                          char16_t separator = u'/');

}  // namespace sorvel
