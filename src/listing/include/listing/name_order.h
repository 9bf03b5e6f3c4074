#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sorvel::platform {

/// The order of names in the folder and file lists: the collation of a locale, as the system's
/// file manager sorts (ICU on POSIX, as the desktops do; CompareStringEx on Windows, as Explorer
/// does), with runs of digits compared by their value, full-width ones too ("写真２" before
/// "写真１０"). Names the collation holds equal ("img7", "img007") fall back to code-unit order,
/// so the order is total.
class NameOrder {
 public:
  /// `locale` is a POSIX locale name ("ja_JP.UTF-8"), an ICU one ("ja_JP") or a Windows one
  /// ("ja-JP"); "C", "POSIX" and the empty name give the common order of all languages (ICU's root
  /// collation, Windows' invariant locale).
  explicit NameOrder(std::string_view locale);
  ~NameOrder();
  NameOrder(const NameOrder&) = delete;
  NameOrder& operator=(const NameOrder&) = delete;

  bool Less(std::u16string_view a, std::u16string_view b) const;
  /// Sorts by sort keys built once per name: a folder of 100,000 names sorts several times
  /// faster than by comparing the names themselves.
  void Sort(std::vector<std::u16string>& names) const;
  /// The order of `count` names, `name(i)` giving the i-th: their indices, sorted as Sort sorts.
  /// Sorts a list held in any form without moving its names.
  std::vector<std::size_t> Order(std::size_t count,
                                 const std::function<std::u16string_view(std::size_t)>& name) const;

 private:
  struct Collation;
  std::unique_ptr<Collation> collation_;  ///< null when the system has no collation: code-unit order
};

/// The locale whose order the user reads names in: LC_ALL, LC_COLLATE, then LANG on POSIX; the
/// user's locale on Windows.
std::string UserCollationLocale();

/// Sorts names in the user's order.
void SortByName(std::vector<std::u16string>& names);
/// The user's order of `count` names given by `name(i)`, as indices.
std::vector<std::size_t> OrderByName(std::size_t count,
                                     const std::function<std::u16string_view(std::size_t)>& name);

}  // namespace sorvel::platform
