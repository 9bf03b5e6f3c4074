#include "listing/name_order.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <system_error>
#include <thread>
#include <vector>

#include "core/utf.h"
#include "system/win32.h"

namespace sorvel::platform {
namespace {

// "ja_JP.UTF-8@mod" and "ja-JP" both name Japanese in Japan, "ja-JP" as Windows writes it; the C
// locale and the empty name ask for no language.
std::wstring WindowsLocaleName(std::string_view locale) {
  const std::string_view base = locale.substr(0, locale.find_first_of(".@"));
  if (base.empty() || base == "C" || base == "POSIX") return LOCALE_NAME_INVARIANT;
  std::wstring name(base.begin(), base.end());
  std::replace(name.begin(), name.end(), L'_', L'-');
  return name;
}

int Length(std::u16string_view s) {
  return static_cast<int>(std::min<std::size_t>(s.size(), std::numeric_limits<int>::max()));
}

const wchar_t* Units(std::u16string_view s) { return reinterpret_cast<const wchar_t*>(s.data()); }

// Explorer's order: letters without regard to case, kana and width as the language reads them,
// runs of digits by their value.
constexpr DWORD kExplorerOrder = NORM_IGNORECASE | NORM_LINGUISTIC_CASING | SORT_DIGITSASNUMBERS;

// Below this many names one thread sorts them; above, each comparison costs enough (a call into
// the system's collation) that parts sorted side by side and merged pay for their threads.
constexpr std::size_t kSortInPartsFrom = 2048;
constexpr unsigned kMostParts = 8;

// Runs every task, the first on this thread and the others beside it where a thread can be had.
void RunSideBySide(const std::vector<std::function<void()>>& tasks) {
  std::vector<std::thread> threads;
  std::vector<const std::function<void()>*> here{tasks.empty() ? nullptr : &tasks.front()};
  for (std::size_t i = 1; i < tasks.size(); ++i) {
    try {
      threads.emplace_back(tasks[i]);
    } catch (const std::system_error&) {
      here.push_back(&tasks[i]);
    }
  }
  for (const std::function<void()>* task : here) {
    if (task) (*task)();
  }
  for (std::thread& thread : threads) thread.join();
}

// std::sort's order, with the parts of a long list sorted at once and then merged in pairs.
template <typename T, typename Less>
void SortInParts(std::vector<T>& items, const Less& less) {
  const std::size_t parts = std::min(std::max(std::thread::hardware_concurrency(), 1u), kMostParts);
  if (items.size() < kSortInPartsFrom || parts < 2) {
    std::sort(items.begin(), items.end(), less);
    return;
  }
  std::vector<std::size_t> bounds(parts + 1);
  for (std::size_t i = 0; i <= parts; ++i) bounds[i] = items.size() * i / parts;
  const auto at = [&](std::size_t i) { return items.begin() + static_cast<std::ptrdiff_t>(bounds[i]); };
  std::vector<std::function<void()>> tasks;
  for (std::size_t i = 0; i < parts; ++i) tasks.emplace_back([&, i] { std::sort(at(i), at(i + 1), less); });
  RunSideBySide(tasks);
  for (std::size_t width = 1; width < parts; width *= 2) {
    tasks.clear();
    for (std::size_t i = 0; i + width < parts; i += 2 * width) {
      const std::size_t end = std::min(i + 2 * width, parts);
      tasks.emplace_back([&, i, width, end] { std::inplace_merge(at(i), at(i + width), at(end), less); });
    }
    RunSideBySide(tasks);
  }
}

}  // namespace

struct NameOrder::Collation {
  std::wstring locale;
};

NameOrder::NameOrder(std::string_view locale) {
  std::wstring name = WindowsLocaleName(locale);
  // A locale the system does not know sorts in code-unit order, as on POSIX.
  if (!name.empty() && !::IsValidLocaleName(name.c_str())) return;
  collation_ = std::make_unique<Collation>(Collation{std::move(name)});
}

NameOrder::~NameOrder() = default;

bool NameOrder::Less(std::u16string_view a, std::u16string_view b) const {
  if (collation_) {
    const int r = ::CompareStringEx(collation_->locale.c_str(), kExplorerOrder, Units(a), Length(a), Units(b),
                                    Length(b), nullptr, nullptr, 0);
    if (r == CSTR_LESS_THAN) return true;
    if (r == CSTR_GREATER_THAN) return false;
  }
  return a < b;
}

std::vector<std::size_t> NameOrder::Order(
    std::size_t count, const std::function<std::u16string_view(std::size_t)>& name) const {
  std::vector<std::size_t> order(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = i;
  // The system's sort keys do not count digits by value, so names are compared one pair at a time.
  SortInParts(order, [&](std::size_t a, std::size_t b) { return Less(name(a), name(b)); });
  return order;
}

void NameOrder::Sort(std::vector<std::u16string>& names) const {
  SortInParts(names, [&](const std::u16string& a, const std::u16string& b) { return Less(a, b); });
}

std::string UserCollationLocale() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  const int length = ::GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH);
  if (length <= 1) return {};
  return ToUtf8(FromWide({name, static_cast<std::size_t>(length - 1)}));
}

void SortByName(std::vector<std::u16string>& names) { NameOrder(UserCollationLocale()).Sort(names); }

std::vector<std::size_t> OrderByName(std::size_t count,
                                     const std::function<std::u16string_view(std::size_t)>& name) {
  return NameOrder(UserCollationLocale()).Order(count, name);
}

}  // namespace sorvel::platform
