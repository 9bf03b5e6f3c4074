/*
 * Turns a file's path, name, size and attributes into display text. FileInfoText lays out the
 * lines, taking the size from FormatKb and the flags from AttributeWords; FilePathIn separately
 * joins a folder and a name.
 */
#include "engine/file_info_text.h"

#include "core/utf.h"

namespace sorvel {

std::u16string FormatKb(std::uint64_t bytes) {
  // Rounded hundredths of the last kilobyte, added to the whole ones, so no size can overflow.
  const std::uint64_t extra = (bytes % 1024 * 100 + 512) / 1024;
  // Rounding can bring extra to 100, which carries: 1048575 bytes give 1023 whole and extra 100,
  // so 1,024.00.
  const auto whole = static_cast<long long>(bytes / 1024 + extra / 100);
  const auto cents = static_cast<unsigned>(extra % 100);
  const std::u16string digits = DecimalText(whole);
  // The first group takes one to three digits, so no comma leads: 1024 splits into 1 and 024.
  const std::size_t first = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
  std::u16string text = digits.substr(0, first);
  for (std::size_t pos = first; pos < digits.size(); pos += 3) {
    text += u',';
    text.append(digits, pos, 3);
  }
  text += u'.';
  text += static_cast<char16_t>(u'0' + cents / 10);
  text += static_cast<char16_t>(u'0' + cents % 10);
  return text;
}

std::u16string AttributeWords(const FileAttr& attr) {
  std::u16string words;
  if (attr.read_only) words += u" ReadOnly ";
  if (attr.hidden) words += u" Hidden ";
  if (attr.system) words += u" System ";
  if (attr.directory) words += u" Directory ";
  if (attr.archive) words += u" Archive ";
  if (words.empty()) words = u" Normal ";
  return words;
}

std::u16string FileInfoText(const std::u16string& path, const std::u16string& name,
                            std::uint64_t bytes, const FileAttr& attr) {
  return u" " + path + u" \r\n" + u" " + name + u" \r\n" + u" " + FormatKb(bytes) + u" KB" +
         u" \r\n" + AttributeWords(attr) + u"  \r\n";
}

std::u16string FilePathIn(const std::u16string& folder, const std::u16string& name,
                          char16_t separator) {
  // A root such as / already ends in the separator; an empty folder still gets one before the
  // name.
  if (!folder.empty() && folder.back() == separator) return folder + name;
  return folder + separator + name;
}

}  // namespace sorvel
