/*
 * Checks two things for POSIX systems: the splitting and joining of paths, and the recognition of
 * temporary files whose maker has ended. The path tests compare plain tables of inputs and
 * results. The other test takes a real name from TempFileName, changes the fields that identify
 * its owner, and expects IsLeftTempFile to claim a file only when the owner is provably gone.
 */
#include "system/posix.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "system/path.h"

namespace sorvel::platform {
namespace {

struct PathCase {
  const char* name;
  std::string path;
  std::string parent;
  std::string last;
};

TEST(PathTest, SplitsPathsIntoFolderAndLastComponent) {
  const PathCase cases[] = {
      {"bare name", "a.txt", ".", "a.txt"},
      {"name in the root", "/a.txt", "/", "a.txt"},
      {"nested", "/home/u/a.txt", "/home/u", "a.txt"},
      {"root", "/", "/", ""},
      {"folder with a separator at its end", "/home/u/", "/home/u", "u"},
      {"hidden name", "/d/.x", "/d", ".x"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A separator at the end makes the two answers overlap: "/home/u/" has the parent "/home/u"
    // and the last component "u".
    EXPECT_EQ(ParentFolder(c.path), c.parent);
    EXPECT_EQ(LastComponent(c.path), c.last);
    EXPECT_EQ(LastComponent(std::u16string(c.path.begin(), c.path.end())),
              std::u16string(c.last.begin(), c.last.end()));
  }
}

TEST(PathTest, JoinsWithOneSeparator) {
  // The string type is named because the arguments are literals, which must first be converted to
  // it.
  EXPECT_EQ(JoinPath<std::string>("/d", "a"), "/d/a");
  EXPECT_EQ(JoinPath<std::string>("/d/", "a"), "/d/a");
  EXPECT_EQ(JoinPath<std::string>("/", "a"), "/a");
  EXPECT_EQ(JoinPath<std::u16string>(u"/d", u"a"), u"/d/a");
  EXPECT_EQ(WithoutTrailingSeparators<std::string>("/d//"), "/d");
  // Trimming stops at the root, although "/d//" loses both of its separators.
  EXPECT_EQ(WithoutTrailingSeparators<std::string>("/"), "/");
}

// A pid that ran in this boot and has ended.
pid_t EndedPid() {
  // The child ends at once by _exit, without running the exit handlers it inherited from the test
  // program.
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  // The wait is needed for more than order: a child that is not reaped keeps its pid in use as a
  // zombie.
  int status = 0;
  ::waitpid(pid, &status, 0);
  return pid;
}

// The name with one of its dash-separated owner fields (1 pid namespace, 2 pid) replaced.
std::string WithField(const std::string& name, int field, const std::string& value) {
  // In ".sorvel-ab-1-22-x.tmp" begin starts at "ab"; two turns for field 2 bring it to "22", which
  // is replaced up to the next dash. The last field has no such dash and cannot be replaced this
  // way.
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

  // The name goes on with 16 digits after the stem: the test changes the first to get another
  // machine and the last, at offset 15, to get another boot.
  const std::size_t ids = std::string(".sorvel-").size();
  std::string other_boot = mine;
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
  // An earlier boot proves the owner dead without a look at its pid. Another machine or pid
  // namespace proves nothing, since a pid from there has no meaning here, so those files are kept.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsLeftTempFile(c.file, "sorvel"), c.left) << c.file;
  }
  // A stem with a dot in it gets the same answer for a file whose maker is still running.
  EXPECT_FALSE(IsLeftTempFile(TempFileName("Sorvel.ini"), "Sorvel.ini"));
}

}  // namespace
}  // namespace sorvel::platform
