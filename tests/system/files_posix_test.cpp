/*
 * Checks that the name of a temporary file alone tells whether the process that made it is gone.
 * One name is taken from TempFileName, and the helpers rewrite single parts of it to imitate other
 * owners. Each result then goes through IsLeftTempFile, which must say yes only where the owner
 * can be shown to have ended.
 */
#include "system/posix.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

namespace sorvel::platform {
namespace {

// A pid that ran in this boot and has ended.
pid_t EndedPid() {
  // The child leaves by _exit, so it runs no exit handlers and no further tests of its copy of the
  // program.
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  // Waiting also reaps the child; until then it stays a zombie whose pid still exists.
  int status = 0;
  ::waitpid(pid, &status, 0);
  return pid;
}

// The name with one of its dash-separated owner fields (1 pid namespace, 2 pid) replaced.
std::string WithField(const std::string& name, int field, const std::string& value) {
  // Field 0 starts after the first dash, and each turn of the loop moves one dash on. The field
  // replaced must have a dash after it, or the last substr throws std::out_of_range.
  std::size_t begin = name.find('-') + 1;
  for (int i = 0; i < field; ++i) begin = name.find('-', begin) + 1;
  return name.substr(0, begin) + value + name.substr(name.find('-', begin));
}
std::string WithPid(const std::string& name, pid_t pid) { return WithField(name, 2, std::to_string(pid)); }

TEST(TempFileNameTest, TellsTemporaryFilesLeftByEndedProcessesFromLiveOnes) {
  const std::string mine = TempFileName("sorvel");
  ASSERT_TRUE(mine.starts_with(".sorvel-") && mine.ends_with(".tmp")) << mine;
  EXPECT_NE(mine, TempFileName("sorvel")) << "every name is fresh";
  EXPECT_TRUE(IsHiddenName(mine));

  const std::size_t ids = std::string(".sorvel-").size();
  std::string other_boot = mine;
  // Swapping '0' and '1' makes sure that the digit differs from the real one.
  other_boot[ids + 15] = other_boot[ids + 15] == '0' ? '1' : '0';
  std::string other_machine = mine;
  other_machine[ids] = other_machine[ids] == '0' ? '1' : '0';
  const struct {
    const char* name;
    std::string file;
    bool left;
  } cases[] = {
      {"this process", mine, false},
      {"an ended process", WithPid(mine, EndedPid()), true},
      {"a live process whose pid was reused", WithPid(mine, ::getppid()), true},
      {"an earlier boot", other_boot, true},
      {"another machine", other_machine, false},
      {"an ended process's pid in another pid namespace", WithField(WithPid(mine, EndedPid()), 1, "1"), false},
      {"another stem", TempFileName("Sorvel.ini"), false},
      {"an old-style name", ".sorvel-0123456789abcdef.tmp", false},
      {"a user's file", "sorvel-notes.tmp", false},
  };
  // The parent is alive, but the other fields of that name still describe this process, so the pid
  // alone must not save the file.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsLeftTempFile(c.file, "sorvel"), c.left) << c.file;
  }
  EXPECT_FALSE(IsLeftTempFile(TempFileName("Sorvel.ini"), "Sorvel.ini"));
}

}  // namespace
}  // namespace sorvel::platform
