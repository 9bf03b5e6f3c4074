/*
 * These tests lay out files in a temporary folder, offer candidate paths to SameContentSearch one
 * by one until one matches, and check both the index found and the exact sequence of files hashed.
 * The expected lists require that sizes are compared before contents, that the source is hashed
 * once at most and only when a candidate of equal size turns up, and that a folder is passed over.
 * The list comes from a probe that forwards to the real one.
 */
#include "engine/same_content.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "copying/content_hash.h"
#include "core/utf.h"
#include "support/temp_folder.h"

namespace sorvel::platform {
namespace {

using testing::TempFolder;
using testing::U16;
using testing::WriteFile;

// The real probe, noting every file it reads.
class NotingProbe : public ContentProbe {
 public:
  std::optional<std::uint64_t> RegularFileSize(const std::u16string& path) override {
    // Size queries are not noted, so an empty read list means that no content was hashed, not that
    // nothing was looked at.
    return real_.RegularFileSize(path);
  }
  ContentHash HashOf(const std::u16string& path, const std::function<void()>& pause) override {
    // Dropping the folder part lets the expected lists hold bare names. Without a slash, rfind
    // gives npos, and adding 1 wraps to 0, which keeps the whole string.
    read.push_back(ToUtf8(path).substr(ToUtf8(path).rfind('/') + 1));
    return real_.HashOf(path, pause);
  }
  std::vector<std::string> read;

 private:
  PosixContentProbe real_;
};

struct SameCase {
  const char* name;
  std::string source;
  std::map<std::string, std::string> existing;  ///< name to content; a name ending in "/" is a folder
  std::optional<std::size_t> match;             ///< index into kCandidates
  std::vector<std::string> read;                ///< the files read, source first
};

const std::vector<std::string> kCandidates = {"a.jpg", "a[001].jpg", "a[002].jpg", "a[003].jpg"};

// In identical_in_002, a.jpg has 5 bytes like the source and is hashed, a[001].jpg has 4 and is
// skipped, and a[002].jpg is hashed and matches, giving index 2.
const SameCase kSameCases[] = {
    {"identical_in_the_plain_name", "12345", {{"a.jpg", "12345"}}, 0, {"src.jpg", "a.jpg"}},
    {"identical_in_002",
     "12345",
     {{"a.jpg", "12340"}, {"a[001].jpg", "1234"}, {"a[002].jpg", "12345"}},
     2,
     {"src.jpg", "a.jpg", "a[002].jpg"}},
    {"same_size_different_content",
     "12345",
     {{"a.jpg", "54321"}, {"a[001].jpg", "12344"}},
     std::nullopt,
     {"src.jpg", "a.jpg", "a[001].jpg"}},
    {"other_sizes_are_never_read",
     "12345",
     {{"a.jpg", "1234"}, {"a[001].jpg", "123456"}, {"a[003].jpg", ""}},
     std::nullopt,
     {}},
    {"a_gap_in_the_numbers", "xy", {{"a.jpg", "zz"}, {"a[003].jpg", "xy"}}, 3, {"src.jpg", "a.jpg", "a[003].jpg"}},
    {"a_folder_under_the_name", "", {{"a.jpg/", ""}, {"a[001].jpg", ""}}, 1, {"src.jpg", "a[001].jpg"}},
    {"nothing_there", "12345", {}, std::nullopt, {}},
};

class SameContentTest : public ::testing::TestWithParam<SameCase> {};

TEST_P(SameContentTest, FindsTheCopyAlreadyThere) {
  const SameCase& c = GetParam();
  TempFolder folder;
  WriteFile(folder / "src.jpg", c.source);
  for (const auto& [name, content] : c.existing) {
    if (name.ends_with('/')) {
      std::filesystem::create_directory(folder / name);
    } else {
      WriteFile(folder / name, content);
    }
  }
  NotingProbe probe;
  SameContentSearch search(U16(folder / "src.jpg"), probe);
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i < kCandidates.size() && !found; ++i) {
    if (search.Matches(U16(folder / kCandidates[i]))) found = i;
  }
  EXPECT_EQ(found, c.match);
  EXPECT_EQ(probe.read, c.read);
}

INSTANTIATE_TEST_SUITE_P(Folders, SameContentTest, ::testing::ValuesIn(kSameCases),
                         [](const ::testing::TestParamInfo<SameCase>& row) { return std::string(row.param.name); });

TEST(SameContent, GoneSourceMatchesNothing) {
  TempFolder folder;
  // The candidate is empty because a missing source must not pass for a file of size zero.
  WriteFile(folder / "a.jpg", "");
  NotingProbe probe;
  SameContentSearch search(U16(folder / "gone.jpg"), probe);
  EXPECT_FALSE(search.Matches(U16(folder / "a.jpg")));
  EXPECT_TRUE(probe.read.empty());
}

}  // namespace
}  // namespace sorvel::platform
