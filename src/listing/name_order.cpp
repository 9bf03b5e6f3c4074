/*
 * Orders names with an ICU collator, falling back to plain code-unit order when none could be set
 * up. Less compares two names directly, while Order builds one sort key per name in a shared
 * buffer and sorts small entries that point into it. Sort applies the indices Order gives, and the
 * free functions do the same for the locale found in the environment. Both ways of comparing end
 * in code-unit order, which settles names the collation holds equal.
 */
#include "listing/name_order.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

namespace sorvel::platform {
namespace {

// "ja_JP.UTF-8@mod" names its language and country before the first "." or "@".
std::string IcuLocaleName(std::string_view locale) {
  const std::string_view base = locale.substr(0, locale.find_first_of(".@"));
  // The C locale asks for no language; ICU would read it as ASCII code order.
  if (base == "C" || base == "POSIX") return {};
  return std::string(base);
}

const UChar* Units(std::u16string_view s) { return s.data(); }

// ICU takes lengths as int32_t. A longer name is cut to the largest such value instead of turning
// negative.
int32_t Length(std::u16string_view s) {
  return static_cast<int32_t>(std::min<std::size_t>(s.size(), std::numeric_limits<int32_t>::max()));
}

// A name's sort key in one shared buffer, its first eight bytes packed so that most comparisons
// end inside the entry itself.
struct KeyEntry {
  std::uint64_t head = 0;
  // An offset and not a pointer, because the buffer may move while later keys are added.
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
  std::size_t index = 0;
};

// Packs the first byte highest, so comparing two heads as integers matches comparing the bytes in
// order. Short keys are filled with zeros: the bytes 2A 05 give 0x2A05000000000000.
std::uint64_t Head(const std::uint8_t* key, std::size_t length) {
  std::uint64_t packed = 0;
  for (std::size_t i = 0; i < 8; ++i) packed = (packed << 8) | (i < length ? key[i] : 0u);
  return packed;
}

}  // namespace

struct NameOrder::Collation {
  std::unique_ptr<icu::Collator> collator;
};

NameOrder::NameOrder(std::string_view locale) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> collator(
      icu::Collator::createInstance(icu::Locale(IcuLocaleName(locale).c_str()), status));
  // Leaving here keeps `collation_` null, which Less and Order take as the sign to use code-unit
  // order.
  if (U_FAILURE(status)) return;
  // Makes "img9" sort before "img10".
  collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
  if (U_FAILURE(status)) return;
  collation_ = std::make_unique<Collation>(Collation{std::move(collator)});
}

// Defined here because the unique_ptr can delete a Collation only where that type is complete.
NameOrder::~NameOrder() = default;

bool NameOrder::Less(std::u16string_view a, std::u16string_view b) const {
  if (collation_) {
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = collation_->collator->compare(Units(a), Length(a), Units(b), Length(b), status);
    if (U_SUCCESS(status) && r != UCOL_EQUAL) return r == UCOL_LESS;
  }
  // Reached without a collation, on an ICU error and for equal names. "img007" then comes before
  // "img7", as "0" is below "7".
  return a < b;
}

// `name` is called again during the sort, so it must give the same text for an index until Order
// returns.
std::vector<std::size_t> NameOrder::Order(
    std::size_t count, const std::function<std::u16string_view(std::size_t)>& name) const {
  std::vector<std::size_t> order(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = i;
  if (!collation_) {
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return name(a) < name(b); });
    return order;
  }
  const icu::Collator& collator = *collation_->collator;
  std::vector<std::uint8_t> keys;
  std::vector<KeyEntry> entries;
  entries.reserve(count);
  keys.reserve(count * 24);
  for (std::size_t i = 0; i < count; ++i) {
    const std::u16string_view text = name(i);
    const std::size_t offset = keys.size();
    // Offers 64 bytes first, so a key that fits takes one call. If ICU asks for 90, the buffer
    // grows to that and the key is made again. The buffer is then cut back to the key without its
    // zero byte, and the next key starts right there.
    keys.resize(offset + 64);
    auto room = static_cast<int32_t>(keys.size() - offset);
    // The length given includes the key's final zero byte, which is kept out of the entry.
    int32_t needed = collator.getSortKey(Units(text), Length(text), keys.data() + offset, room);
    if (needed > room) {
      keys.resize(offset + static_cast<std::size_t>(needed));
      room = needed;
      needed = collator.getSortKey(Units(text), Length(text), keys.data() + offset, room);
    }
    // A result of 0 means no key was made. The entry gets length 0, without the subtraction
    // wrapping round, and sorts ahead of names that have one.
    const std::size_t length = needed > 0 ? static_cast<std::size_t>(needed) - 1 : 0;
    keys.resize(offset + length);
    entries.push_back({0, static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(length), i});
  }
  // Taken only after the last key is in, since each resize above may move the buffer.
  const std::uint8_t* base = keys.data();
  for (KeyEntry& e : entries) e.head = Head(base + e.offset, e.length);
  // Equal heads do not prove equal keys, so the bytes are compared next, then the lengths, and
  // last the names themselves.
  std::sort(entries.begin(), entries.end(), [&](const KeyEntry& a, const KeyEntry& b) {
    if (a.head != b.head) return a.head < b.head;
    const int c = std::memcmp(base + a.offset, base + b.offset, std::min(a.length, b.length));
    if (c != 0) return c < 0;
    if (a.length != b.length) return a.length < b.length;
    return name(a.index) < name(b.index);
  });
  for (std::size_t i = 0; i < count; ++i) order[i] = entries[i].index;
  return order;
}

void NameOrder::Sort(std::vector<std::u16string>& names) const {
  const std::vector<std::size_t> order =
      Order(names.size(), [&](std::size_t i) { return std::u16string_view(names[i]); });
  std::vector<std::u16string> sorted;
  sorted.reserve(names.size());
  // The names may be moved out only now that Order has finished reading them. Each index occurs
  // once, so no name is taken twice.
  for (const std::size_t i : order) sorted.push_back(std::move(names[i]));
  names = std::move(sorted);
}

std::string UserCollationLocale() {
  for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
    const char* value = std::getenv(variable);
    // A variable that is set but empty is passed over: with LC_ALL empty and LC_COLLATE unset,
    // LANG decides.
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

// Each call reads the environment and creates a collator anew, so a change of locale variables
// takes effect at the next sort.
void SortByName(std::vector<std::u16string>& names) { NameOrder(UserCollationLocale()).Sort(names); }

std::vector<std::size_t> OrderByName(std::size_t count,
                                     const std::function<std::u16string_view(std::size_t)>& name) {
  return NameOrder(UserCollationLocale()).Order(count, name);
}

}  // namespace sorvel::platform
