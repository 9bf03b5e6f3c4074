/*
 * LoadIni and SaveIni are run against an in-memory profile that logs each call and can fail on a
 * chosen key. The log is compared with a key list built independently here, which fixes both the
 * order and the coverage of the settings table. The other tests look at what happens to missing
 * keys, empty slots, failures halfway and texts with line breaks. Single values and numbered slots
 * follow different rules: an empty single value is still written, whereas the key of an empty slot
 * is removed.
 */
#include "core/settings.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/utf.h"

namespace sorvel {
namespace {

// Records every call, so that order, coverage and yields can be checked without a file.
class RecordingProfile : public Profile {
 public:
  std::map<std::u16string, std::u16string> values;  // "section/key" -> value
  // Mutable because Get is const yet has to log its call.
  mutable std::vector<std::string> calls;
  std::string fail_on;  // "section/key" whose read or write fails

  // A missing key and an empty value look the same to the caller. The call is logged before FailOn
  // can throw, so a failing key is the last entry in the log.
  std::u16string Get(const std::u16string& s, const std::u16string& k) const override {
    calls.push_back("get " + ToUtf8(s + u"/" + k));
    FailOn(s, k);
    const auto it = values.find(s + u"/" + k);
    return it == values.end() ? std::u16string() : it->second;
  }
  void Set(const std::u16string& s, const std::u16string& k, const std::u16string& v) override {
    calls.push_back("set " + ToUtf8(s + u"/" + k));
    FailOn(s, k);
    values[s + u"/" + k] = v;
  }
  void Remove(const std::u16string& s, const std::u16string& k) override {
    calls.push_back("remove " + ToUtf8(s + u"/" + k));
    FailOn(s, k);
    values.erase(s + u"/" + k);
  }

 private:
  void FailOn(const std::u16string& s, const std::u16string& k) const {
    if (ToUtf8(s + u"/" + k) == fail_on) throw std::runtime_error("profile failure");
  }
};

// The keys in the order of the settings table.
std::vector<std::string> TableKeys() {
  // The list has 453 keys: 1 path, 3 groups of 33, 64 table cells, 32 patterns, then DirTo and its
  // 256 slots. The 5 single values give no yield and the 32 table rows give one more each, hence
  // 453 - 5 + 32 = 480 yields.
  std::vector<std::string> keys{"Sorvel/Path"};
  for (const std::string s : {"DirectlySeparater", "AddHead", "AddFoot"}) {
    keys.push_back(s + "/" + s);
    for (int i = 1; i <= 32; ++i) keys.push_back(s + "/" + s + std::to_string(i));
  }
  for (int r = 1; r <= 32; ++r) {
    for (int c = 1; c <= 2; ++c) keys.push_back("FileName/FileName-" + std::to_string(r) + "-" + std::to_string(c));
  }
  for (int i = 1; i <= 32; ++i) keys.push_back("FilePattern/FilePattern" + std::to_string(i));
  keys.push_back("DirTo/DirTo");
  for (int i = 1; i <= 256; ++i) keys.push_back("DirTo/DirTo" + std::to_string(i));
  return keys;
}

// Cuts the verb off at the first space, so "remove DirTo/DirTo7" and "set DirTo/DirTo7" compare as
// the same key.
std::vector<std::string> KeysOf(const std::vector<std::string>& calls) {
  std::vector<std::string> keys;
  for (const std::string& c : calls) keys.push_back(c.substr(c.find(' ') + 1));
  return keys;
}

TEST(LoadIni, ReadsEveryKeyOnceInTableOrderAndYieldsPerSlotAndRow) {
  RecordingProfile profile;
  ProgramState state;
  int yields = 0;
  LoadIni(state, profile, [&] { ++yields; });
  EXPECT_EQ(KeysOf(profile.calls), TableKeys());
  // One yield per history slot (3 x 32 + 32 + 256), per table cell (64) and per table row (32).
  EXPECT_EQ(yields, 3 * 32 + 32 + 256 + 64 + 32);
}

TEST(LoadIni, SingleValuesKeepTheirValueUnlessTheFileHasOne) {
  RecordingProfile profile;
  profile.values[u"DirTo/DirTo"] = u"/mnt/出力";
  ProgramState state;
  state.va_str_Path = u"/kept";
  state.va_str_DirTo = u"/replaced";
  state.va_ary_DirTo(3) = u"/stale";
  // Slot 0 has no key in the table, which starts at FilePattern1, so loading must leave it alone.
  state.va_ary_FilePattern(0) = u"*.*";
  LoadIni(state, profile, {});
  EXPECT_EQ(state.va_str_Path, u"/kept");
  EXPECT_EQ(state.va_str_DirTo, u"/mnt/出力");
  EXPECT_TRUE(state.va_ary_DirTo(3).empty());  // every slot is set, also from a missing key
  EXPECT_EQ(state.va_ary_FilePattern(0), u"*.*");
}

TEST(SaveIni, WritesInTableOrderAndRemovesTheKeysOfEmptySlots) {
  RecordingProfile profile;
  profile.values[u"DirTo/DirTo7"] = u"/old";
  ProgramState state;
  state.va_ary_DirTo(5) = u"/five";
  state.va_ary_FileChg(2).after = u"x";
  state.va_ary_FilePattern(0) = u"*.*";
  int yields = 0;
  SaveIni(state, profile, [&] { ++yields; });
  EXPECT_EQ(KeysOf(profile.calls), TableKeys());
  EXPECT_EQ(yields, 3 * 32 + 32 + 256 + 64 + 32);
  // The whole map is compared, so nothing extra may be stored: the old DirTo7 is gone because its
  // slot is empty, pattern slot 0 is not saved, and the second text of row 2 lands under
  // FileName-2-2.
  EXPECT_EQ(profile.values, (std::map<std::u16string, std::u16string>{
                                {u"Sorvel/Path", u""},
                                {u"DirectlySeparater/DirectlySeparater", u""},
                                {u"AddHead/AddHead", u""},
                                {u"AddFoot/AddFoot", u""},
                                {u"FileName/FileName-2-2", u"x"},
                                {u"DirTo/DirTo", u""},
                                {u"DirTo/DirTo5", u"/five"},
                            }));
  EXPECT_EQ(profile.calls[0], "set Sorvel/Path");
  EXPECT_EQ(profile.calls[2], "remove DirectlySeparater/DirectlySeparater1");
}

TEST(SettingsProcedures, AFailureEndsTheProcedureAndKeepsWhatWasDoneBeforeIt) {
  RecordingProfile profile;
  profile.values[u"AddHead/AddHead"] = u"head";
  profile.values[u"AddFoot/AddFoot"] = u"foot";
  profile.fail_on = "AddFoot/AddFoot";
  ProgramState state;
  state.va_ary_DirTo(1) = u"/kept";
  // AddHead comes before AddFoot in the table and DirTo after it, so the first is already loaded
  // when the read fails and the last is not yet touched.
  EXPECT_THROW(LoadIni(state, profile, {}), std::runtime_error);
  EXPECT_EQ(state.va_str_AddHead, u"head");
  EXPECT_EQ(state.va_str_AddFoot, u"");
  EXPECT_EQ(state.va_ary_DirTo(1), u"/kept");  // never reached, so not emptied

  // Clearing the log makes calls.back() below speak of SaveIni alone, which must stop at the
  // failing key.
  profile.calls.clear();
  state.va_str_AddFoot = u"new foot";
  EXPECT_THROW(SaveIni(state, profile, {}), std::runtime_error);
  EXPECT_EQ(profile.values.at(u"AddHead/AddHead"), u"head");
  EXPECT_EQ(profile.values.at(u"AddFoot/AddFoot"), u"foot");
  EXPECT_EQ(profile.calls.back(), "set AddFoot/AddFoot");
}

TEST(SaveIni, ATextWithALineBreakIsNotWritten) {
  RecordingProfile profile;
  ProgramState state;
  state.va_str_Path = u"/tmp/a\nb";
  // Written as it is, this text would begin a new line reading like a section header. The slot's
  // key is left out, while the single value above is stored as empty.
  state.va_ary_AddHead(1) = u"x\r\n[Sorvel]";
  SaveIni(state, profile, {});
  EXPECT_EQ(profile.values.at(u"Sorvel/Path"), u"");
  EXPECT_EQ(profile.values.count(u"AddHead/AddHead1"), 0u);
}

}  // namespace
}  // namespace sorvel
