/*
 * Picks components of a folder path by position, runs each through the replacement pairs and joins
 * them with the separator, then swaps the characters of kNgChars for underscores in the whole,
 * added head and foot included.
 */
#include "engine/add_dir_str.h"

#include "core/program_state.h"
#include "engine/text.h"

namespace sorvel {

std::u16string MakeAddDirStr(const AddDirInputs& in) {
  std::u16string result;
  if (const auto parts = SplitStr(in.path, in.delimiter)) {
    const auto head = ReadAsNumber(in.head_count);
    const auto foot = ReadAsNumber(in.foot_count);
    const auto max = ReadAsNumber(in.max_length);
    const double last = static_cast<double>(parts->size()) - 1;
    bool stop = false;  // once a component does not fit, no later one is taken
    for (std::size_t j = 0; j < parts->size(); ++j) {
      std::u16string component = (*parts)[j];
      for (int r = 1; r <= FileChgTable::kPairs; ++r) {
        component = ReplaceStr(component, in.table(r).before, in.table(r).after);
      }
      if (!head || !foot || !max) continue;
      const double index = static_cast<double>(j);
      // With five components, a head of 1 and a foot of 1, last is 4 and indices 1 to 3 pass. A
      // foot above last gives a negative bound that no index meets.
      if (index >= *head && index <= last - *foot) {
        std::u16string candidate = result + component + in.separator;
        // The length counts the trailing separator, although the last one is cut off after the
        // loop.
        if (static_cast<double>(candidate.size()) > *max) stop = true;
        if (!stop) result = std::move(candidate);
      }
    }
  }
  if (result.size() > in.separator.size()) result.resize(result.size() - in.separator.size());
  result = in.add_head + result + in.add_foot;
  for (const char16_t c : std::u16string_view(kNgChars)) {
    result = ReplaceStr(result, std::u16string(1, c), u"_");
  }
  return result;
}

}  // namespace sorvel
