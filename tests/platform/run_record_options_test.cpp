/*
 * Checks how the run record options pass between RunRecordOptions and the settings file. Loading
 * is tried on parsed text, where a missing or unusable value gives the default. Saving is tried on
 * one IniFile carried through several steps, because what gets written depends on the keys it
 * already holds.
 */
#include "core/run_record.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ini_file.h"
#include "platform/temp_folder.h"

namespace sorvel {
namespace {

using platform::IniFile;

TEST(RunRecordOptionsTest, ReadFromTheSettingsFile) {
  const struct {
    const char* name;
    std::string file;
    // Empty braces stand for the defaults. Only "1" turns an option on, and a run count of -3 or 0
    // is passed over while 7 is taken.
    RunRecordOptions expected;
  } cases[] = {
      {"no_section", "[Sorvel]\nPath=/\n", {}},
      {"both_on", "[Option]\nRunSummary=1\nRunLog=1\nRunLogRuns=7\n", {true, true, 7}},
      {"anything_but_1_is_off", "[Option]\nRunSummary=yes\nRunLog=0\n", {}},
      {"runs_not_a_number", "[Option]\nRunLog=1\nRunLogRuns=-3\n", {false, true, RunRecordOptions::kDefaultLogRuns}},
      {"runs_zero", "[Option]\nRunLogRuns=0\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunRecordOptions options;
    options.summary = true;  // every value is read, none is left from before
    LoadRunRecordOptions(options, IniFile::Parse(c.file));
    EXPECT_EQ(options, c.expected);
  }
}

TEST(RunRecordOptionsTest, AFileWhoseOptionsWereNeverOnGetsNoKey) {
  testing::TempFolder tmp;
  const std::string path = (tmp / "Sorvel.ini").string();
  testing::WriteFile(path, "[Sorvel]\nPath=/\n");
  IniFile ini = IniFile::Load(path);
  SaveRunRecordOptions(RunRecordOptions{}, ini);
  ini.Save(path);
  // Compares the whole text: saving defaults must add neither a key nor a section.
  EXPECT_EQ(testing::ReadFile(path), "[Sorvel]\nPath=/\n");

  SaveRunRecordOptions(RunRecordOptions{.summary = true, .log = false}, ini);
  EXPECT_EQ(ini.Find(kSecRunRecord, kKeyRunSummary), u"1");
  // The option that stayed off gets no key, although it was saved together with one that was
  // turned on.
  EXPECT_FALSE(ini.Find(kSecRunRecord, kKeyRunLog));
  // The same defaults that wrote nothing at first now write 0, since the key exists and would
  // otherwise still say 1.
  SaveRunRecordOptions(RunRecordOptions{}, ini);
  EXPECT_EQ(ini.Find(kSecRunRecord, kKeyRunSummary), u"0") << "turned off, the key says so";
}

}  // namespace
}  // namespace sorvel
