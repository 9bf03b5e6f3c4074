/*
 * Checks how the run record's settings, two switches and a number of runs, pass between an INI
 * document and the program state. Two small helpers wrap the options in a state, because the
 * switches are loaded and saved through the option table and the count by a function of its own.
 * One test reads many texts, the other follows a single document through a series of saves.
 */
#include "core/run_record.h"

#include <gtest/gtest.h>

#include <string>

#include "core/option_table.h"
#include "core/program_state.h"
#include "settings/ini_file.h"
#include "support/temp_folder.h"

namespace sorvel {
namespace {

using platform::IniFile;

// The run record's part of the settings: its two switches and the count of runs.
RunRecordOptions Loaded(const IniFile& ini, RunRecordOptions before = {}) {
  // The caller's earlier values are planted first, so a loader that skips a missing key leaves
  // them visible in the result.
  ProgramState state;
  state.run_record = before;
  LoadOptionSwitches(state, ini);
  LoadRunLogRuns(state.run_record, ini);
  return state.run_record;
}

// Writes the two switches alone; the run count is not saved here.
void Save(const RunRecordOptions& options, IniFile& ini) {
  ProgramState state;
  state.run_record = options;
  SaveOptionSwitches(state, ini);
}

TEST(RunRecordOptionsTest, ReadFromTheSettingsFile) {
  const struct {
    const char* name;
    std::string file;
    RunRecordOptions expected;
  } cases[] = {
      {"no_section_logs_only", "[Sorvel]\nPath=/\n", {false, true, RunRecordOptions::kDefaultLogRuns}},
      {"both_on", "[Option]\nRunSummary=1\nRunLog=1\nRunLogRuns=7\n", {true, true, 7}},
      {"zero_turns_the_log_off", "[Option]\nRunSummary=0\nRunLog=0\n", {false, false}},
      {"other_texts_give_the_defaults", "[Option]\nRunSummary=yes\nRunLog=no\n", {}},
      {"empty_log_key_is_missing", "[Option]\nRunLog=\n", {}},
      {"runs_not_a_number", "[Option]\nRunLog=1\nRunLogRuns=-3\n", {false, true, RunRecordOptions::kDefaultLogRuns}},
      {"runs_zero", "[Option]\nRunLogRuns=0\n", {}},
  };
  // The state starts with the opposite of both defaults and a count of 3, so `{}` is reached only
  // if missing or unusable texts put the defaults back. A count of 0 or -3 is unusable and gives
  // kDefaultLogRuns.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every value is read, none is left from before.
    EXPECT_EQ(Loaded(IniFile::Parse(c.file), {.summary = true, .log = false, .log_runs = 3}), c.expected);
  }
}

TEST(RunRecordOptionsTest, AFileWhoseOptionsWereNeverChangedGetsNoKey) {
  testing::TempFolder tmp;
  const std::string path = (tmp / "Sorvel.ini").string();
  testing::WriteFile(path, "[Sorvel]\nPath=/\n");
  IniFile ini = IniFile::Load(path);
  Save(RunRecordOptions{}, ini);
  ini.Save(path);
  EXPECT_EQ(testing::ReadFile(path), "[Sorvel]\nPath=/\n");

  // The saves from here on work on the same document, so each one sees the keys left by the one
  // before: RunLog is missing, then 0, then 1.
  Save(RunRecordOptions{.summary = true, .log = true}, ini);
  EXPECT_EQ(ini.Find(kSecRunRecord, u"RunSummary"), u"1");
  EXPECT_FALSE(ini.Find(kSecRunRecord, u"RunLog")) << "on, as without the key";
  Save(RunRecordOptions{.summary = false, .log = false}, ini);
  EXPECT_EQ(ini.Find(kSecRunRecord, u"RunSummary"), u"0") << "turned off, the key says so";
  EXPECT_EQ(ini.Find(kSecRunRecord, u"RunLog"), u"0") << "turned off, the key says so";
  // The same default options that wrote no key at first now write 1, because a standing `RunLog=0`
  // would otherwise still turn the log off.
  Save(RunRecordOptions{}, ini);
  EXPECT_EQ(ini.Find(kSecRunRecord, u"RunLog"), u"1") << "turned on again where the key stands";
  // Read back, the file gives what was saved.
  ini.Save(path);
  EXPECT_EQ(Loaded(IniFile::Load(path)), RunRecordOptions{});
}

}  // namespace
}  // namespace sorvel
