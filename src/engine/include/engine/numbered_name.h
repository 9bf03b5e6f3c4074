#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace sorvel {

/// The numbers a numbered name may carry.
inline constexpr int kFirstNumber = 1;
inline constexpr int kLastNumber = 999;

/// The plain name of a copy: the body, then "." and the extension unless it is empty.
std::u16string MakePlainName(std::u16string_view body, std::u16string_view ext);

/// The numbered name of a copy: the body, "[", the number in three digits, "]", then "." and the
/// extension unless it is empty ("IMG01", "jpg", 1 gives "IMG01[001].jpg").
std::u16string MakeNumberedName(std::u16string_view body, std::u16string_view ext, int number);

/// One way of reading a name as MakeNumberedName builds it; the views point into the name.
struct NumberedName {
  std::u16string_view body;
  std::u16string_view ext;
  int number = 0;
  bool operator==(const NumberedName&) const = default;
};

/// The readings of one name, at most two: "[NNN]" at its end with no extension, and "[NNN]"
/// just before its last dot with the rest as the extension.
class NumberedReadings {
 public:
  const NumberedName* begin() const { return items_.data(); }
  const NumberedName* end() const { return items_.data() + size_; }
  std::size_t size() const { return size_; }
  void Add(const NumberedName& reading) { items_[size_++] = reading; }

 private:
  std::array<NumberedName, 2> items_{};
  std::size_t size_ = 0;
};

/// Every reading of `name` for which MakeNumberedName gives `name` back, numbers 1 to 999 only.
NumberedReadings ParseNumberedName(std::u16string_view name);

}  // namespace sorvel
