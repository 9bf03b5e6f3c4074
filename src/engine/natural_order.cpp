#include "engine/natural_order.h"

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
  return a < b;
}

}  // namespace sorvel
