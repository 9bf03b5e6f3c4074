#include "core/display_width.h"

#include <algorithm>

namespace sorvel {
namespace {

// The East Asian wide and full-width ranges of the Basic Multilingual Plane that Japanese texts use.
bool IsWide(char16_t unit) {
  return (unit >= 0x1100 && unit <= 0x115F) || (unit >= 0x2E80 && unit <= 0x303E) ||
         (unit >= 0x3041 && unit <= 0x33FF) || (unit >= 0x3400 && unit <= 0x4DBF) ||
         (unit >= 0x4E00 && unit <= 0x9FFF) || (unit >= 0xA000 && unit <= 0xA4CF) ||
         (unit >= 0xAC00 && unit <= 0xD7A3) || (unit >= 0xF900 && unit <= 0xFAFF) ||
         (unit >= 0xFE30 && unit <= 0xFE4F) || (unit >= 0xFF00 && unit <= 0xFF60) ||
         (unit >= 0xFFE0 && unit <= 0xFFE6);
}

}  // namespace

std::size_t DisplayWidth(std::u16string_view text) {
  std::size_t width = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size()) {
      // Beyond the Basic Multilingual Plane, Japanese texts meet the wide ideographs of planes 2 and 3.
      ++i;
      width += unit >= 0xD840 ? 2u : 1u;
      continue;
    }
    width += IsWide(unit) ? 2u : 1u;
  }
  return width;
}

std::u16string AlignedRows(const std::vector<std::pair<std::u16string, std::u16string>>& rows,
                           std::size_t indent, std::size_t gap) {
  std::size_t widest = 0;
  for (const auto& [name, description] : rows) widest = std::max(widest, DisplayWidth(name));
  std::u16string text;
  for (const auto& [name, description] : rows) {
    text += std::u16string(indent, u' ') + name + std::u16string(widest - DisplayWidth(name) + gap, u' ') + description +
            u"\n";
  }
  return text;
}

}  // namespace sorvel
