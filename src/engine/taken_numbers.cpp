/*
 * Remembers which numbers are taken for each pair of body and extension. Single lookups are
 * answered from what is recorded; after enough misses the whole folder is listed once and its
 * numbered names are recorded too.
 */
#include "engine/taken_numbers.h"

#include <functional>

#include "engine/numbered_name.h"

namespace sorvel {

std::size_t TakenNumbers::KeyHash::operator()(const Key& key) const {
  return std::hash<std::u16string>{}(key.text) ^ (key.split * 0x9E3779B97F4A7C15u);
}

void TakenNumbers::SetProbe(std::u16string_view body, std::u16string_view ext) {
  probe_.text.assign(body);
  probe_.text.append(ext);
  // The split tells apart pairs whose joined text is equal: "ab" with "c" and "a" with "bc" both
  // give "abc", but split at 2 and 1.
  probe_.split = body.size();
}

TakenNumbers::Numbers& TakenNumbers::For(std::u16string_view body, std::u16string_view ext) {
  SetProbe(body, ext);
  return numbers_[probe_];
}

bool TakenNumbers::KnownTaken(const Numbers& numbers, int n, FileSystem& fs, const std::u16string& folder,
                              const std::function<void()>& pause) {
  if (numbers.Has(n)) return true;
  if (!listed_ && ++lookups_ > kLookupsBeforeListing) {
    // Set before listing, so the folder is listed at most once, even if that fails.
    listed_ = true;
    // A folder that cannot be listed is searched name by name, as before the listing.
    std::size_t listed = 0;
    fs.ListNames(folder, [&](std::u16string_view name) {
      Record(name);
      if (pause && ++listed % kPauseEvery == 0) pause();
    });
  }
  return numbers.Has(n);
}

void TakenNumbers::Record(std::u16string_view name) {
  for (const NumberedName& reading : ParseNumberedName(name)) {
    SetProbe(reading.body, reading.ext);
    numbers_[probe_].Add(reading.number);
  }
}

}  // namespace sorvel
