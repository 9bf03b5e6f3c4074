/*
 * Checks how POSIX paths are taken apart and put together, for byte strings and UTF-16 alike.
 */
#include "system/path.h"

#include <gtest/gtest.h>

#include <string>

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
    // The parent is cut at the last separator, while the last component looks past one at the end.
    // So "/home/u/" gives "/home/u" and "u", and joining the two does not give the path back.
    EXPECT_EQ(ParentFolder(c.path), c.parent);
    EXPECT_EQ(LastComponent(c.path), c.last);
    // Widening character by character is right only because the cases are ASCII.
    EXPECT_EQ(LastComponent(std::u16string(c.path.begin(), c.path.end())),
              std::u16string(c.last.begin(), c.last.end()));
  }
}

TEST(PathTest, JoinsWithOneSeparator) {
  EXPECT_EQ(JoinPath(std::string("/d"), "a"), "/d/a");
  EXPECT_EQ(JoinPath(std::string("/d/"), "a"), "/d/a");
  EXPECT_EQ(JoinPath(std::string("/"), "a"), "/a");
  EXPECT_EQ(JoinPath(std::u16string(u"/d"), u"a"), u"/d/a");
  EXPECT_EQ(WithoutTrailingSeparators(std::string("/d//")), "/d");
  // The root keeps its separator, since without it the path would be empty.
  EXPECT_EQ(WithoutTrailingSeparators(std::string("/")), "/");
}

}  // namespace
}  // namespace sorvel::platform
