#include "engine/numbered_name.h"

namespace sorvel {
namespace {

// "[", three digits and "]".
constexpr std::size_t kNumberWidth = 5;

// The number of "[NNN]" at `open`, or 0 when the text there is not one in range.
int NumberAt(std::u16string_view name, std::size_t open) {
  if (name[open] != u'[' || name[open + kNumberWidth - 1] != u']') return 0;
  int n = 0;
  for (std::size_t i = open + 1; i < open + kNumberWidth - 1; ++i) {
    if (name[i] < u'0' || name[i] > u'9') return 0;
    n = n * 10 + (name[i] - u'0');
  }
  return n >= kFirstNumber && n <= kLastNumber ? n : 0;
}

}  // namespace

std::u16string MakePlainName(std::u16string_view body, std::u16string_view ext) {
  std::u16string name(body);
  if (!ext.empty()) {
    name += u'.';
    name += ext;
  }
  return name;
}

std::u16string MakeNumberedName(std::u16string_view body, std::u16string_view ext, int number) {
  std::u16string name(body);
  name += u'[';
  name += static_cast<char16_t>(u'0' + number / 100 % 10);
  name += static_cast<char16_t>(u'0' + number / 10 % 10);
  name += static_cast<char16_t>(u'0' + number % 10);
  name += u']';
  if (!ext.empty()) {
    name += u'.';
    name += ext;
  }
  return name;
}

NumberedReadings ParseNumberedName(std::u16string_view name) {
  NumberedReadings readings;
  if (name.size() >= kNumberWidth) {
    const std::size_t open = name.size() - kNumberWidth;
    if (const int n = NumberAt(name, open)) readings.Add({name.substr(0, open), {}, n});
  }
  // An empty extension takes no dot, so a name ending in its dot has no reading before it.
  const std::size_t dot = name.rfind(u'.');
  if (dot != std::u16string_view::npos && dot >= kNumberWidth && dot + 1 < name.size()) {
    const std::size_t open = dot - kNumberWidth;
    if (const int n = NumberAt(name, open)) readings.Add({name.substr(0, open), name.substr(dot + 1), n});
  }
  return readings;
}

}  // namespace sorvel
