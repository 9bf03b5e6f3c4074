#include "core/option_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "core/utf.h"
#include "settings/ini_file.h"
#include "settings/ini_settings_store.h"
#include "support/temp_folder.h"

namespace sorvel {
namespace {

using platform::IniFile;
using platform::IniSettingsStore;
using sorvel::testing::ReadFile;
using sorvel::testing::TempFolder;
using sorvel::testing::WriteFile;

// Every row of the option table, through a real settings file.
class OptionTableFile : public ::testing::TestWithParam<OptionSwitch> {
 protected:
  ProgramState LoadFrom(const std::string& file_text) {
    if (!file_text.empty()) WriteFile(path_, file_text);
    ProgramState state;
    IniSettingsStore(path_).Load(state, {});
    return state;
  }
  IniFile SaveOver(const std::string& file_text, const ProgramState& state) {
    WriteFile(path_, file_text);
    IniSettingsStore(path_).Save(state, {});
    return IniFile::Load(path_);
  }
  std::string Line(const char* value) const { return "[Option]\n" + ToUtf8(GetParam().key) + "=" + value + "\n"; }
  // A state as the design's start makes it, the row's switch set to `on`.
  static ProgramState With(bool on) {
    ProgramState state;
    InitValues(state);
    GetParam().member.of(state) = on;
    return state;
  }

  TempFolder folder_;
  const std::string path_ = folder_ / "Sorvel.ini";
};

TEST_P(OptionTableFile, ReadsItsKeyAndNoOther) {
  const OptionSwitch& row = GetParam();
  const struct {
    const char* name;
    std::string file;
    bool on;
  } cases[] = {
      {"no_file", "", row.DefaultOn()},
      {"one", Line("1"), true},
      {"zero", Line("0"), false},
      {"empty_is_missing", Line(""), row.DefaultOn()},
      {"other_text", Line("yes"), row.DefaultOn()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramState loaded = LoadFrom(c.file);
    EXPECT_EQ(row.member.in(loaded), c.on);
    for (const OptionSwitch& other : kOptionSwitches) {
      if (std::u16string_view(other.key) != row.key) {
        EXPECT_EQ(other.member.in(loaded), other.DefaultOn()) << ToUtf8(other.key);
      }
    }
  }
}

TEST_P(OptionTableFile, WritesItsKeyOnlyOnceChanged) {
  const OptionSwitch& row = GetParam();
  const bool changed = !row.DefaultOn();
  // At its default, a file without the key keeps not having it.
  EXPECT_EQ(SaveOver("[Sorvel]\nPath=/p\n", With(row.DefaultOn())).Find(kSecOption, row.key), std::nullopt);
  EXPECT_EQ(ReadFile(path_).find("[Option]"), std::string::npos);
  // Changed, the key says so and reads back so.
  EXPECT_EQ(SaveOver("", With(changed)).Find(kSecOption, row.key), changed ? u"1" : u"0");
  EXPECT_EQ(row.member.in(LoadFrom(ReadFile(path_))), changed);
  // Back at its default, the key that stands now says that too.
  EXPECT_EQ(SaveOver(ReadFile(path_), With(row.DefaultOn())).Find(kSecOption, row.key),
            row.DefaultOn() ? u"1" : u"0");
  EXPECT_EQ(row.member.in(LoadFrom(ReadFile(path_))), row.DefaultOn());
}

INSTANTIATE_TEST_SUITE_P(Rows, OptionTableFile, ::testing::ValuesIn(kOptionSwitches),
                         [](const ::testing::TestParamInfo<OptionSwitch>& row) { return ToUtf8(row.param.key); });

TEST(OptionTable, EveryRowHasItsOwnKeyMemberAndItem) {
  std::set<std::u16string> keys;
  std::set<std::string> names;
  ProgramState state;
  for (const OptionSwitch& row : kOptionSwitches) {
    SCOPED_TRACE(ToUtf8(row.key));
    EXPECT_TRUE(keys.insert(row.key).second);
    EXPECT_TRUE(names.insert(row.object_name).second);
    EXPECT_NE(row.key, std::u16string(kKeyRunLogRuns));
    // Turning one on or off touches no other row's member.
    bool& mine = row.member.of(state);
    mine = !mine;
    for (const OptionSwitch& other : kOptionSwitches) {
      if (&other != &row) {
        EXPECT_EQ(other.member.in(state), other.DefaultOn()) << ToUtf8(other.key);
      }
    }
    mine = !mine;
  }
}

// Every switch changed: the file lists the keys in the table's order.
TEST(OptionTable, WritesTheKeysInTableOrder) {
  TempFolder folder;
  const std::string path = folder / "Sorvel.ini";
  ProgramState state;
  InitValues(state);
  for (const OptionSwitch& row : kOptionSwitches) row.member.of(state) = !row.DefaultOn();
  IniSettingsStore(path).Save(state, {});
  const std::string text = ReadFile(path);
  std::size_t at = text.find("[Option]");
  ASSERT_NE(at, std::string::npos);
  for (const OptionSwitch& row : kOptionSwitches) {
    const std::size_t next = text.find("\n" + ToUtf8(row.key) + "=", at);
    EXPECT_NE(next, std::string::npos) << ToUtf8(row.key);
    at = next;
  }
}

}  // namespace
}  // namespace sorvel
