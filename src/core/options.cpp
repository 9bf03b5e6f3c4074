#include "core/options.h"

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

bool LoadOptionSwitch(const Profile& profile, const char16_t* key) { return profile.Get(kSecOption, key) == u"1"; }

void SaveOptionSwitch(Profile& profile, const char16_t* key, bool on) {
  if (on) {
    profile.Set(kSecOption, key, u"1");
  } else if (!profile.Get(kSecOption, key).empty()) {
    profile.Set(kSecOption, key, u"0");
  }
}

void LoadOptions(Options& options, const Profile& profile) {
  WalkOptions(options, [&](const char16_t* key, bool& on) { on = LoadOptionSwitch(profile, key); });
}

void SaveOptions(const Options& options, Profile& profile) {
  WalkOptions(options, [&](const char16_t* key, const bool& on) { SaveOptionSwitch(profile, key, on); });
}

}  // namespace sorvel
