#include "core/options.h"

#include <string>

#include "core/settings.h"

namespace sorvel {
namespace {

template <class Options, class Each>
void WalkOptions(Options& options, Each&& each) {
  each(kKeySubFolders, options.sub_folders);
  each(kKeyVerify, options.verify);
  each(kKeySkipSame, options.skip_same);
  each(kKeyFileProgress, options.file_progress);
}

}  // namespace

bool LoadOptionSwitch(const Profile& profile, const char16_t* key, SwitchDefault by_default) {
  const std::u16string value = profile.Get(kSecOption, key);
  if (value == u"1") return true;
  if (value == u"0") return false;
  return by_default == SwitchDefault::kOn;
}

void SaveOptionSwitch(Profile& profile, const char16_t* key, bool on, SwitchDefault by_default) {
  if (on == (by_default == SwitchDefault::kOn) && profile.Get(kSecOption, key).empty()) return;
  profile.Set(kSecOption, key, on ? u"1" : u"0");
}

void LoadOptions(Options& options, const Profile& profile) {
  WalkOptions(options, [&](const char16_t* key, bool& on) { on = LoadOptionSwitch(profile, key); });
}

void SaveOptions(const Options& options, Profile& profile) {
  WalkOptions(options, [&](const char16_t* key, const bool& on) { SaveOptionSwitch(profile, key, on); });
}

}  // namespace sorvel
