#include "core/settings.h"

#include <algorithm>

#include "core/utf.h"

namespace sorvel {
namespace {

constexpr char16_t kSecSorvel[] = u"Sorvel";
constexpr char16_t kKeyPath[] = u"Path";
constexpr char16_t kSecDirSep[] = u"DirectlySeparater";
constexpr char16_t kSecAddHead[] = u"AddHead";
constexpr char16_t kSecAddFoot[] = u"AddFoot";
constexpr char16_t kSecFileName[] = u"FileName";
constexpr char16_t kSecFilePattern[] = u"FilePattern";
constexpr char16_t kSecDirTo[] = u"DirTo";

void Yield(const YieldFn& yield) {
  if (yield) yield();
}

std::u16string FileChgKey(int r, int c) {
  return u"FileName-" + DecimalText(r) + u"-" + DecimalText(c);
}

// Slot 0 of the pattern list is fixed and never stored, so the stored history starts at 1.
template <int Lo, int Hi>
constexpr int FirstStoredSlot(const SlotList<Lo, Hi>&) {
  return std::max(Lo, 1);
}

void ReadSingle(const Profile& profile, const std::u16string& section, const std::u16string& key,
                std::u16string& target) {
  std::u16string value = profile.Get(section, key);
  if (!value.empty()) target = std::move(value);
}

template <int Lo, int Hi>
void ReadHistory(const Profile& profile, const std::u16string& section, SlotList<Lo, Hi>& list,
                 const YieldFn& yield) {
  for (int i = FirstStoredSlot(list); i <= Hi; ++i) {
    list(i).clear();
    ReadSingle(profile, section, section + DecimalText(i), list(i));
    Yield(yield);
  }
}

// A text that the file cannot hold on one line is left out like an empty one, so that it can
// never break the file into lines of its own.
void WriteAlways(Profile& profile, const std::u16string& section, const std::u16string& key,
                 const std::u16string& value) {
  profile.Set(section, key, Profile::Storable(value) ? value : std::u16string());
}

void WriteNonEmpty(Profile& profile, const std::u16string& section, const std::u16string& key,
                   const std::u16string& value) {
  if (!value.empty() && Profile::Storable(value)) {
    profile.Set(section, key, value);
  } else {
    profile.Remove(section, key);
  }
}

template <int Lo, int Hi>
void WriteHistory(Profile& profile, const std::u16string& section, const SlotList<Lo, Hi>& list,
                  const YieldFn& yield) {
  for (int i = FirstStoredSlot(list); i <= Hi; ++i) {
    WriteNonEmpty(profile, section, section + DecimalText(i), list(i));
    Yield(yield);
  }
}

}  // namespace

void LoadIni(ProgramState& state, const Profile& profile, const YieldFn& yield) {
  ReadSingle(profile, kSecSorvel, kKeyPath, state.va_str_Path);
  ReadSingle(profile, kSecDirSep, kSecDirSep, state.va_str_DirSep);
  ReadHistory(profile, kSecDirSep, state.va_ary_DirSep, yield);
  ReadSingle(profile, kSecAddHead, kSecAddHead, state.va_str_AddHead);
  ReadHistory(profile, kSecAddHead, state.va_ary_AddHead, yield);
  ReadSingle(profile, kSecAddFoot, kSecAddFoot, state.va_str_AddFoot);
  ReadHistory(profile, kSecAddFoot, state.va_ary_AddFoot, yield);
  for (int r = 1; r <= FileChgTable::kPairs; ++r) {
    for (int c = 1; c <= 2; ++c) {
      std::u16string& cell = state.va_ary_FileChg.Cell(r, c);
      cell.clear();
      ReadSingle(profile, kSecFileName, FileChgKey(r, c), cell);
      Yield(yield);
    }
    Yield(yield);
  }
  ReadHistory(profile, kSecFilePattern, state.va_ary_FilePattern, yield);
  ReadSingle(profile, kSecDirTo, kSecDirTo, state.va_str_DirTo);
  ReadHistory(profile, kSecDirTo, state.va_ary_DirTo, yield);
}

void SaveIni(const ProgramState& state, Profile& profile, const YieldFn& yield) {
  WriteAlways(profile, kSecSorvel, kKeyPath, state.va_str_Path);
  WriteAlways(profile, kSecDirSep, kSecDirSep, state.va_str_DirSep);
  WriteHistory(profile, kSecDirSep, state.va_ary_DirSep, yield);
  WriteAlways(profile, kSecAddHead, kSecAddHead, state.va_str_AddHead);
  WriteHistory(profile, kSecAddHead, state.va_ary_AddHead, yield);
  WriteAlways(profile, kSecAddFoot, kSecAddFoot, state.va_str_AddFoot);
  WriteHistory(profile, kSecAddFoot, state.va_ary_AddFoot, yield);
  for (int r = 1; r <= FileChgTable::kPairs; ++r) {
    for (int c = 1; c <= 2; ++c) {
      WriteNonEmpty(profile, kSecFileName, FileChgKey(r, c), state.va_ary_FileChg.Cell(r, c));
      Yield(yield);
    }
    Yield(yield);
  }
  WriteHistory(profile, kSecFilePattern, state.va_ary_FilePattern, yield);
  WriteAlways(profile, kSecDirTo, kSecDirTo, state.va_str_DirTo);
  WriteHistory(profile, kSecDirTo, state.va_ary_DirTo, yield);
}

}  // namespace sorvel
