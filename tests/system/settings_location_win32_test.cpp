/*
 * Checks on Windows that settings go beside the program where a file exists or can be made, and
 * otherwise to the user's application data.
 */
#include "system/settings_location.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_folder.h"

namespace sorvel::platform {
namespace {

using testing::TempFolder;
using testing::WriteFile;

TEST(SettingsLocationTest, BesideTheProgramWhereItIsOrCanBe) {
  TempFolder folder;
  const std::string bin = testing::Utf8(folder.path());
  // The folder has no settings file yet, so this answer depends on whether one could be made.
  EXPECT_EQ(SettingsFilePathFor(bin, "Sorvel", "C:\\cfg"), bin + "\\Sorvel.ini");
  EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "the probe of the folder leaves nothing";
  // A folder where no file can be made sends the settings to the user's folder.
  EXPECT_EQ(SettingsFilePathFor(bin + "\\missing", "Sorvel", "C:\\cfg"), "C:\\cfg\\Sorvel.ini");
  WriteFile(folder / "Sorvel.ini", "");
  // The answer is the same once the file exists, so the location does not move after the first
  // save.
  EXPECT_EQ(SettingsFilePathFor(bin, "Sorvel", "C:\\cfg"), bin + "\\Sorvel.ini");
}

TEST(SettingsLocationTest, UsersFolderIsTheRoamingApplicationData) {
  const std::string folder = UserConfigFolder("Sorvel");
  ASSERT_TRUE(folder.ends_with("\\Sorvel")) << folder;
  EXPECT_TRUE(std::filesystem::path(folder).is_absolute()) << folder;
}

TEST(SettingsLocationTest, ProgramFolderHoldsThisTest) {
  const std::string folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  // The name is fixed here, so renaming the test program breaks this check.
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder) / "system_tests.exe")) << folder;
}

}  // namespace
}  // namespace sorvel::platform
