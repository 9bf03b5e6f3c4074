/*
 * Takes the program's options through a real settings file in both directions. The load table
 * writes a file, loads it into a fresh state and compares the options as a whole; the save table
 * starts from an earlier file, saves, then checks both the keys written and the options read back.
 * Together they fix that an option at its default adds no key, while a key already present is
 * updated.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/options.h"
#include "core/program_state.h"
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

struct LoadCase {
  const char* name;
  std::string file;
  Options options;
};

// The braces fill Options in declaration order, which the cases show to be SubFolders, Verify,
// SkipSame, FileProgress; reordering its members would silently change what these rows mean.
const LoadCase kLoadCases[] = {
    {"no_file", "", {}},
    {"no_section", "[Sorvel]\nPath=/p\n", {}},
    {"ones_turn_on", "[Option]\nSubFolders=1\nVerify=1\nSkipSame=1\n", {true, true, true}},
    {"zero_and_other_texts_stay_off", "[Option]\nSubFolders=0\nVerify=yes\nSkipSame=\n", {}},
    {"each_key_alone", "[Option]\nSkipSame=1\n", {false, false, true}},
    {"file_progress_alone", "[Option]\nFileProgress=1\n", {false, false, false, true}},
};

class OptionsLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(OptionsLoad, ReadsTheOptionSection) {
  TempFolder folder;
  const std::string path = folder / "Sorvel.ini";
  // An empty text stands for no file at all, not for a file of zero bytes.
  if (!GetParam().file.empty()) WriteFile(path, GetParam().file);
  ProgramState state;
  IniSettingsStore(path).Load(state, {});
  EXPECT_EQ(state.options, GetParam().options);
}

INSTANTIATE_TEST_SUITE_P(Files, OptionsLoad, ::testing::ValuesIn(kLoadCases),
                         [](const ::testing::TestParamInfo<LoadCase>& row) { return std::string(row.param.name); });

struct SaveCase {
  const char* name;
  std::string before;
  Options options;
  const char16_t* sub_folders;  ///< the values after the save; empty when the key is missing
  const char16_t* verify;
  const char16_t* skip_same;
};

// Off is written as 0 where the key stands already, as for SubFolders in the last row; SkipSame,
// off and without a key there, stays missing.
const SaveCase kSaveCases[] = {
    {"all_off_writes_no_key", "", {}, u"", u"", u""},
    {"on_is_written_as_1", "", {true, false, true}, u"1", u"", u"1"},
    {"turned_off_is_written_as_0", "[Option]\nSubFolders=1\nVerify=1\n", {false, true, false}, u"0", u"1", u""},
};

class OptionsSave : public ::testing::TestWithParam<SaveCase> {};

TEST_P(OptionsSave, WritesTheOptionSection) {
  const SaveCase& c = GetParam();
  TempFolder folder;
  const std::string path = folder / "Sorvel.ini";
  if (!c.before.empty()) WriteFile(path, c.before);
  ProgramState state;
  InitValues(state);
  state.options = c.options;
  IniSettingsStore(path).Save(state, {});
  const IniFile written = IniFile::Load(path);
  // Get gives an empty string for a missing key, so these comparisons cannot tell `Verify=` from
  // no Verify line.
  EXPECT_EQ(written.Get(kSecOption, u"SubFolders"), c.sub_folders);
  EXPECT_EQ(written.Get(kSecOption, u"Verify"), c.verify);
  EXPECT_EQ(written.Get(kSecOption, u"SkipSame"), c.skip_same);
  // A second, fresh state is used so that the options compared can only have come from the file.
  ProgramState loaded;
  IniSettingsStore(path).Load(loaded, {});
  EXPECT_EQ(loaded.options, c.options);
}

INSTANTIATE_TEST_SUITE_P(Files, OptionsSave, ::testing::ValuesIn(kSaveCases),
                         [](const ::testing::TestParamInfo<SaveCase>& row) { return std::string(row.param.name); });

TEST(OptionsFile, AFileSavedWithEveryOptionOffHoldsNoOptionSection) {
  TempFolder folder;
  const std::string path = folder / "Sorvel.ini";
  ProgramState state;
  InitValues(state);
  IniSettingsStore(path).Save(state, {});
  // Searches for the bare word, so a stray header would be found even without a key under it.
  EXPECT_EQ(ReadFile(path).find("Option"), std::string::npos);
}

}  // namespace
}  // namespace sorvel
