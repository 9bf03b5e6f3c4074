/*
 * Orders names so that runs of digits compare by value and ASCII letters without regard to case.
 * Two routes give the same order: a direct comparison of two names, and a sort key per name whose
 * plain unit-by-unit comparison gives the same result. The bulk sort builds the keys once and goes
 * back to the direct comparison only where two keys are equal. A change to the rules of one route
 * must be made in the other too.
 */
#include "engine/natural_order.h"

#include <algorithm>
#include <cstdint>

namespace sorvel {
namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
char16_t FoldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

// Three-way natural comparison; `zeros` records the first difference in leading zeros.
int NaturalCompare(std::u16string_view a, std::u16string_view b, int& zeros) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      std::size_t za = i, zb = j;
      while (za < a.size() && a[za] == u'0') ++za;
      while (zb < b.size() && b[zb] == u'0') ++zb;
      std::size_t ea = za, eb = zb;
      while (ea < a.size() && IsDigit(a[ea])) ++ea;
      while (eb < b.size() && IsDigit(b[eb])) ++eb;
      // With leading zeros skipped, the longer run is the larger number: "10" has two digits left
      // against one for "009", so no conversion is needed and no run can overflow.
      if (ea - za != eb - zb) return ea - za < eb - zb ? -1 : 1;
      for (std::size_t k = 0; k < ea - za; ++k) {
        if (a[za + k] != b[zb + k]) return a[za + k] < b[zb + k] ? -1 : 1;
      }
      // "007" and "7" are equal in value; the one with fewer zeros goes first as a tie-break.
      if (zeros == 0 && (za - i) != (zb - j)) zeros = (za - i) < (zb - j) ? -1 : 1;
      i = ea;
      j = eb;
      continue;
    }
    const char16_t ca = FoldAscii(a[i]), cb = FoldAscii(b[j]);
    if (ca != cb) return ca < cb ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

}  // namespace

bool NaturalLess(std::u16string_view a, std::u16string_view b) {
  int zeros = 0;
  const int c = NaturalCompare(a, b, zeros);
  if (c != 0) return c < 0;
  if (zeros != 0) return zeros < 0;
  // Names equal but for case still need a fixed order, so the raw units decide: "A" goes before
  // "a".
  return a < b;
}

// "IMG007" gives "img", "0", a unit of value 1, "7"; "img12" gives "img", "0", a unit of value 2,
// "12", and so sorts after it. Dropped zeros and case make "IMG007" and "img7" share one key.
std::u16string NaturalSortKey(std::u16string_view name) {
  std::u16string key;
  key.reserve(name.size() + 4);
  for (std::size_t i = 0; i < name.size();) {
    if (!IsDigit(name[i])) {
      key += FoldAscii(name[i++]);
      continue;
    }
    while (i < name.size() && name[i] == u'0') ++i;
    std::size_t end = i;
    while (end < name.size() && IsDigit(name[end])) ++end;
    // "0" sorts against other characters as any digit does; the length char orders runs by size.
    key += u'0';
    key += static_cast<char16_t>(std::min<std::size_t>(end - i, 0xFFFF));
    key.append(name.substr(i, end - i));
    i = end;
  }
  return key;
}

namespace {

// A name's key in one shared buffer, with its first eight units packed so that most comparisons
// end inside the entry itself, without touching the buffer.
struct KeyEntry {
  std::uint64_t head0 = 0;
  std::uint64_t head1 = 0;
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
  std::size_t index = 0;
};

// The first unit lands in the highest 16 bits, so comparing the integers compares the units in
// order. Places past the key's end are zero.
std::uint64_t Pack(const std::u16string& key, std::size_t from) {
  std::uint64_t packed = 0;
  for (std::size_t j = from; j < from + 4; ++j) packed = (packed << 16) | (j < key.size() ? key[j] : 0);
  return packed;
}

}  // namespace

std::vector<std::size_t> NaturalOrder(std::size_t count,
                                      const std::function<std::u16string_view(std::size_t)>& name) {
  std::u16string keys;
  std::vector<KeyEntry> entries;
  entries.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::u16string key = NaturalSortKey(name(i));
    entries.push_back({Pack(key, 0), Pack(key, 4), static_cast<std::uint32_t>(keys.size()),
                       static_cast<std::uint32_t>(key.size()), i});
    keys += key;
  }
  // Taken only after the last append, since a growing buffer may move.
  const char16_t* base = keys.data();
  std::sort(entries.begin(), entries.end(), [&](const KeyEntry& a, const KeyEntry& b) {
    if (a.head0 != b.head0) return a.head0 < b.head0;
    if (a.head1 != b.head1) return a.head1 < b.head1;
    const int c = std::u16string_view(base + a.offset, a.length)
                      .compare(std::u16string_view(base + b.offset, b.length));
    // `name` is called again here, so it must still give the same names during the sort.
    return c != 0 ? c < 0 : NaturalLess(name(a.index), name(b.index));
  });
  std::vector<std::size_t> order;
  order.reserve(count);
  for (const KeyEntry& e : entries) order.push_back(e.index);
  return order;
}

void SortNatural(std::vector<std::u16string>& names) {
  const std::vector<std::size_t> order =
      NaturalOrder(names.size(), [&](std::size_t i) { return std::u16string_view(names[i]); });
  std::vector<std::u16string> sorted;
  sorted.reserve(names.size());
  // Moving is left until the order is complete, because the sort reads `names` through the
  // callback.
  for (const std::size_t i : order) sorted.push_back(std::move(names[i]));
  names = std::move(sorted);
}

}  // namespace sorvel
