/*
 * Checks the path functions under Windows rules, where both slashes separate and a root can be a
 * drive, a share or the prefixed form of either. Each case is split into parent and last component
 * and also trimmed, and the splits are repeated in UTF-16. Joining is checked apart from that,
 * with folders that do and do not already end in a separator.
 */
#include "system/path.h"

#include <gtest/gtest.h>

#include <string>

namespace sorvel::platform {
namespace {

// Copies each char to one UTF-16 unit, which is correct for ASCII only.
std::u16string U16(const std::string& ascii) { return {ascii.begin(), ascii.end()}; }

TEST(PathTest, SplitsAtEitherSeparatorAndKeepsRootsWhole) {
  const struct {
    const char* name;
    std::string path;
    std::string parent;
    std::string last;
    std::string trimmed;
  } cases[] = {
      {"bare name", "a.txt", ".", "a.txt", "a.txt"},
      {"name in a drive's root", "C:\\a.txt", "C:\\", "a.txt", "C:\\a.txt"},
      {"nested", "C:\\Data\\Photos\\a.jpg", "C:\\Data\\Photos", "a.jpg", "C:\\Data\\Photos\\a.jpg"},
      {"forward slashes", "C:/Data/a.jpg", "C:/Data", "a.jpg", "C:/Data/a.jpg"},
      {"both separators", "C:\\Data/Photos\\a.jpg", "C:\\Data/Photos", "a.jpg", "C:\\Data/Photos\\a.jpg"},
      {"drive root", "C:\\", "C:\\", "", "C:\\"},
      {"drive without a separator", "D:", "D:", "", "D:"},
      {"name on a drive, relative", "D:a.txt", "D:", "a.txt", "D:a.txt"},
      {"root of the working drive", "\\a.txt", "\\", "a.txt", "\\a.txt"},
      {"folder with separators at its end", "C:\\Data\\\\", "C:\\Data\\", "Data", "C:\\Data"},
      {"share root", "\\\\server\\share\\", "\\\\server\\share\\", "", "\\\\server\\share\\"},
      {"name on a share", "\\\\server\\share\\a.txt", "\\\\server\\share\\", "a.txt", "\\\\server\\share\\a.txt"},
      {"long form", "\\\\?\\C:\\Data\\a.txt", "\\\\?\\C:\\Data", "a.txt", "\\\\?\\C:\\Data\\a.txt"},
      {"long form of a drive root", "\\\\?\\C:\\", "\\\\?\\C:\\", "", "\\\\?\\C:\\"},
      {"long form of a share", "\\\\?\\UNC\\server\\share\\a", "\\\\?\\UNC\\server\\share\\", "a",
       "\\\\?\\UNC\\server\\share\\a"},
      {"a leading dot hides nothing here", "C:\\d\\.x", "C:\\d", ".x", "C:\\d\\.x"},
  };
  // A root is never cut: "C:\" and "\\server\share\" are their own parents and have an empty last
  // component. "D:a.txt" has the parent "D:" without a separator, because "D:\" would mean the
  // drive's root and not its working folder. For "C:\Data\\" the parent loses only the last
  // separator, while trimming removes both.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParentFolder(c.path), c.parent);
    EXPECT_EQ(LastComponent(c.path), c.last);
    EXPECT_EQ(WithoutTrailingSeparators(c.path), c.trimmed);
    EXPECT_EQ(ParentFolder(U16(c.path)), U16(c.parent));
    EXPECT_EQ(LastComponent(U16(c.path)), U16(c.last));
  }
}

TEST(PathTest, JoinsWithTheSystemsSeparator) {
  EXPECT_EQ(PathSeparator(), u"\\");
  EXPECT_EQ(JoinPath(std::string("C:\\Data"), "a"), "C:\\Data\\a");
  EXPECT_EQ(JoinPath(std::string("C:\\Data\\"), "a"), "C:\\Data\\a");
  // A forward slash at the end counts as the separator, so none is added and it is not rewritten.
  EXPECT_EQ(JoinPath(std::string("C:/Data/"), "a"), "C:/Data/a");
  EXPECT_EQ(JoinPath(std::string("C:\\"), "a"), "C:\\a");
  EXPECT_EQ(JoinPath(std::u16string(u"\\\\server\\share"), u"a"), u"\\\\server\\share\\a");
  // An empty folder adds no separator; "\a" would point into the drive's root.
  EXPECT_EQ(JoinPath(std::u16string(), u"a"), u"a");
}

}  // namespace
}  // namespace sorvel::platform
