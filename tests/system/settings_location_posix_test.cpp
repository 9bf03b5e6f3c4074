/*
 * Checks where the settings file is placed: beside the program if it is there already or could be
 * made there, and otherwise in the user's folder. The tests use real folders with changed
 * permission bits for that choice. They also set environment variables for the user's folder, and
 * look up the folder of the running test.
 */
#include "system/settings_location.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/temp_folder.h"
#include "support/temp_folder_posix.h"

namespace sorvel::platform {
namespace {

using testing::TempFolder;
using testing::WriteFile;

TEST(SettingsLocationTest, BesideTheProgramWhereItIsOrCanBe) {
  TempFolder folder;
  const std::string bin = folder.path().string();
  EXPECT_EQ(SettingsFilePathFor(bin, "Sorvel", "/cfg"), bin + "/Sorvel.ini");  // the folder can be written
  // The system's program folders are never written: without a file there, the user's folder serves.
  EXPECT_EQ(SettingsFilePathFor("/usr/bin", "Sorvel", "/cfg/Sorvel"), "/cfg/Sorvel/Sorvel.ini");
  // The folder "/usr" itself counts as the system's, not just those below it.
  EXPECT_EQ(SettingsFilePathFor("/usr", "Sorvel", "/cfg"), "/cfg/Sorvel.ini");
}

TEST(SettingsLocationTest, UnwritableFolderSendsTheSettingsToTheUsersFolder) {
  // Root with the DAC override capability can write despite the mode bits, and then 0555 would not
  // close the folder.
  SORVEL_WITHOUT_DAC_OVERRIDE();
  TempFolder folder;
  const std::string bin = folder.path().string();
  ::chmod(bin.c_str(), 0555);
  EXPECT_EQ(SettingsFilePathFor(bin, "Sorvel", "/cfg"), "/cfg/Sorvel.ini");
  ::chmod(bin.c_str(), 0755);
  // The folder had to be opened again for this file to be made, and is closed once more before the
  // question.
  WriteFile(folder / "Sorvel.ini", "");
  ::chmod(bin.c_str(), 0555);
  EXPECT_EQ(SettingsFilePathFor(bin, "Sorvel", "/cfg"), bin + "/Sorvel.ini");  // one that is there is read
  ::chmod(bin.c_str(), 0755);
}

TEST(SettingsLocationTest, UserConfigFolderFollowsTheBaseDirectories) {
  const char* saved_config = std::getenv("XDG_CONFIG_HOME");
  const char* saved_home = std::getenv("HOME");
  // The values are copied because setenv may invalidate what getenv returned; the old pointers
  // serve later only as a test for null.
  const std::string config = saved_config ? saved_config : "";
  const std::string home = saved_home ? saved_home : "";
  ::setenv("HOME", "/home/u", 1);
  ::setenv("XDG_CONFIG_HOME", "/x/config", 1);
  EXPECT_EQ(UserConfigFolder("Sorvel"), "/x/config/Sorvel");
  ::setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored
  EXPECT_EQ(UserConfigFolder("Sorvel"), "/home/u/.config/Sorvel");
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(UserConfigFolder("Sorvel"), "/home/u/.config/Sorvel");
  ::unsetenv("HOME");
  // With neither variable set there is no folder to name, and the result is empty.
  EXPECT_EQ(UserConfigFolder("Sorvel"), "");
  // Both variables are unset by now, so one that was missing at the start needs nothing.
  if (saved_config) ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  if (saved_home) ::setenv("HOME", home.c_str(), 1);
}

TEST(SettingsLocationTest, ProgramFolderHoldsThisTest) {
  const std::string folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  struct stat st {};
  // This holds only while the test program is called system_tests.
  EXPECT_EQ(::stat((folder + "/system_tests").c_str(), &st), 0) << folder;
}

}  // namespace
}  // namespace sorvel::platform
