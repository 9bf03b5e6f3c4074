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

void LoadOptions(Options& options, const Profile& profile) {
  WalkOptions(options, [&](const char16_t* key, bool& on) { on = profile.Get(kSecOption, key) == u"1"; });
}

void SaveOptions(const Options& options, Profile& profile) {
  WalkOptions(options, [&](const char16_t* key, const bool& on) {
    if (on) {
      profile.Set(kSecOption, key, u"1");
    } else if (!profile.Get(kSecOption, key).empty()) {
      profile.Set(kSecOption, key, u"0");
    }
  });
}

}  // namespace sorvel
