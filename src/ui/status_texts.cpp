#include "ui/status_texts.h"

#include "core/utf.h"
#include "engine/file_info_text.h"

namespace sorvel::ui {

std::u16string MaxStringsText(long long longest) { return u"MaxStrings : " + DecimalText(longest); }

std::u16string FilesText(long long selected, long long listed) {
  return u"Files : " + DecimalText(selected) + u" / " + DecimalText(listed);
}

std::u16string FileProgressText(const std::u16string& name, std::uint64_t done, std::uint64_t total) {
  return name + u" : " + FormatKb(done / 1024) + u" / " + FormatKb(total / 1024) + u" MB";
}

PopupPlace PlacePopup(int pointer_x, int pointer_y, int width, int height) {
  PopupPlace place;
  place.top = pointer_y - height;
  place.left = pointer_x - width / 2;
  if (place.left < 0) place.left = 0;
  return place;
}

}  // namespace sorvel::ui
