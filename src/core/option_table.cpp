#include "core/option_table.h"

#include <algorithm>
#include <string>

namespace sorvel {
namespace {

// A state made without the settings file holds every switch at its default.
static_assert(std::ranges::all_of(kOptionSwitches,
                                  [](const OptionSwitch& row) { return row.member.initial == row.DefaultOn(); }));

}  // namespace

void LoadOptionSwitches(ProgramState& state, const Profile& profile) {
  for (const OptionSwitch& row : kOptionSwitches) {
    const std::u16string value = profile.Get(kSecOption, row.key);
    row.member.of(state) = value == u"1" || (value != u"0" && row.DefaultOn());
  }
}

void SaveOptionSwitches(const ProgramState& state, Profile& profile) {
  for (const OptionSwitch& row : kOptionSwitches) {
    const bool on = row.member.in(state);
    if (on == row.DefaultOn() && profile.Get(kSecOption, row.key).empty()) continue;
    profile.Set(kSecOption, row.key, on ? u"1" : u"0");
  }
}

}  // namespace sorvel
