#include "core/settings.h"

#include "core/settings_schema.h"

namespace sorvel {
namespace {

// A text that the file cannot hold on one line is left out like an empty one, so that it can
// never break the file into lines of its own.
void Write(Profile& profile, const std::u16string& section, const std::u16string& key, Stored stored,
           const std::u16string& value) {
  const bool storable = Profile::Storable(value);
  if (stored == Stored::kSingle) {
    profile.Set(section, key, storable ? value : std::u16string());
  } else if (!value.empty() && storable) {
    profile.Set(section, key, value);
  } else {
    profile.Remove(section, key);
  }
}

}  // namespace

void LoadIni(ProgramState& state, const Profile& profile, const YieldFn& yield) {
  WalkSettings(
      state,
      [&](const std::u16string& section, const std::u16string& key, Stored stored, std::u16string& text) {
        if (stored == Stored::kSlot) text.clear();
        std::u16string value = profile.Get(section, key);
        if (!value.empty()) text = std::move(value);
      },
      [&] {
        if (yield) yield();
      });
}

void SaveIni(const ProgramState& state, Profile& profile, const YieldFn& yield) {
  WalkSettings(
      state,
      [&](const std::u16string& section, const std::u16string& key, Stored stored,
          const std::u16string& text) { Write(profile, section, key, stored, text); },
      [&] {
        if (yield) yield();
      });
}

}  // namespace sorvel
