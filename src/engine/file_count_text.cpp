/*
 * Puts fixed labels before numbers that DecimalText turns into text; the values are neither
 * checked nor changed here.
 */
#include "engine/file_count_text.h"

#include "core/utf.h"

namespace sorvel {

std::u16string MaxStringsText(long long longest) { return u"MaxStrings : " + DecimalText(longest); }

std::u16string FilesText(long long selected, long long listed) {
  return u"Files : " + DecimalText(selected) + u" / " + DecimalText(listed);
}

}  // namespace sorvel
