/*
 * Searches real folders for a candidate that already holds the source's content, and checks both
 * the answer and which files were read to get it. SameContentSearch asks a probe for sizes and
 * lets it hash only files whose size equals the source's. The probes here wrap the real one: one
 * notes every hash asked for, the other changes the folder between the size and the hash.
 */
#include "engine/same_content.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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
  // Not noted, since asking for a size reads no content.
  std::optional<std::uint64_t> RegularFileSize(const std::u16string& path, Links links) override {
    return real_.RegularFileSize(path, links);
  }
  std::optional<ContentHash> HashOf(const std::u16string& path, Links links,
                                    const std::function<void()>& pause) override {
    // Keeps what follows the last "/", so "/tmp/x/a.jpg" is noted as "a.jpg". Order and repeats
    // are kept too: a source hashed twice would appear twice and fail the comparison.
    read.push_back(ToUtf8(path).substr(ToUtf8(path).rfind('/') + 1));
    return real_.HashOf(path, links, pause);
  }
  std::vector<std::string> read;

 private:
  PosixContentProbe real_;
};

// Content "->x" makes the name a symbolic link to x in the same folder.
void Make(const std::filesystem::path& path, const std::string& content) {
  if (content.starts_with("->")) {
    // The target is a bare name, which the system looks up in the link's own folder. It need not
    // exist yet, so links may be made before the files they lead to.
    std::filesystem::create_symlink(content.substr(2), path);
  } else {
    WriteFile(path, content);
  }
}

struct SameCase {
  const char* name;
  std::string source;                           ///< content, or "->x"
  std::map<std::string, std::string> existing;  ///< name to content or "->x"; a name ending in "/" is a folder
  std::optional<std::size_t> match;             ///< index into kCandidates
  std::vector<std::string> read;                ///< the files read, source first
};

// Tried in this order, and the first match ends the search, so a match of 2 means that the first
// two were turned down.
const std::vector<std::string> kCandidates = {"a.jpg", "a[001].jpg", "a[002].jpg", "a[003].jpg"};

// In "identical_in_002" the source has 5 bytes. "a.jpg" has 5 as well, so both are hashed and
// differ; "a[001].jpg" has 4 and is passed over unread; "a[002].jpg" has 5 and the same hash,
// which gives index 2. The source is listed once because its hash is kept for later candidates.
// Where no size agrees, not even the source is read.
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
    {"a_link_to_the_source_is_no_copy", "12345", {{"a.jpg", "->src.jpg"}}, std::nullopt, {}},
    {"a_link_to_a_copy_is_no_copy",
     "12345",
     {{"b.jpg", "12345"}, {"a.jpg", "->b.jpg"}, {"a[001].jpg", "12345"}},
     1,
     {"src.jpg", "a[001].jpg"}},
    {"a_source_reached_through_a_link", "->b.jpg", {{"b.jpg", "12345"}, {"a.jpg", "12345"}}, 0, {"src.jpg", "a.jpg"}},
};

class SameContentTest : public ::testing::TestWithParam<SameCase> {};

TEST_P(SameContentTest, FindsTheCopyAlreadyThere) {
  const SameCase& c = GetParam();
  TempFolder folder;
  Make(folder / "src.jpg", c.source);
  for (const auto& [name, content] : c.existing) {
    if (name.ends_with('/')) {
      std::filesystem::create_directory(folder / name);
    } else {
      Make(folder / name, content);
    }
  }
  NotingProbe probe;
  // One search serves all candidates, which is what lets it read the source just once.
  SameContentSearch search(U16(folder / "src.jpg"), probe);
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i < kCandidates.size() && !found; ++i) {
    // Links are refused for candidates, so a link never counts as a copy, even when it leads to
    // equal content. The source itself may be reached through a link, as the last case shows.
    if (search.Matches(U16(folder / kCandidates[i]), Links::kRefuse)) found = i;
  }
  EXPECT_EQ(found, c.match);
  EXPECT_EQ(probe.read, c.read);
}

// The name field becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Folders, SameContentTest, ::testing::ValuesIn(kSameCases),
                         [](const ::testing::TestParamInfo<SameCase>& row) { return std::string(row.param.name); });

TEST(SameContent, GoneSourceMatchesNothing) {
  TempFolder folder;
  // Empty on purpose: a missing source taken for a file of 0 bytes would match it.
  WriteFile(folder / "a.jpg", "");
  NotingProbe probe;
  SameContentSearch search(U16(folder / "gone.jpg"), probe);
  EXPECT_FALSE(search.Matches(U16(folder / "a.jpg"), Links::kRefuse));
  EXPECT_TRUE(probe.read.empty());
}

// The real probe, which puts a link to the source under the candidate's name once its size is read.
class SwappingProbe : public ContentProbe {
 public:
  SwappingProbe(std::filesystem::path source, std::filesystem::path candidate)
      : source_(std::move(source)), candidate_(std::move(candidate)) {}
  std::optional<std::uint64_t> RegularFileSize(const std::u16string& path, Links links) override {
    std::optional<std::uint64_t> size = real_.RegularFileSize(path, links);
    // The size returned is that of the file as it was. Only then does the link take its place, so
    // the hash that follows meets something other than what was measured.
    if (path == U16(candidate_)) {
      std::filesystem::remove(candidate_);
      std::filesystem::create_symlink(source_, candidate_);
    }
    return size;
  }
  std::optional<ContentHash> HashOf(const std::u16string& path, Links links,
                                    const std::function<void()>& pause) override {
    return real_.HashOf(path, links, pause);
  }

 private:
  std::filesystem::path source_;
  std::filesystem::path candidate_;
  PosixContentProbe real_;
};

TEST(SameContent, ALinkPutUnderTheNameAfterItsSizeWasReadIsNoCopy) {
  TempFolder folder;
  WriteFile(folder / "src.jpg", "12345");
  // Has the source's 5 bytes but other content, so the search goes on to the hash. Following the
  // new link would read "12345" and find a match, so links must be refused in that step too.
  WriteFile(folder / "a.jpg", "54321");
  SwappingProbe probe(folder / "src.jpg", folder / "a.jpg");
  SameContentSearch search(U16(folder / "src.jpg"), probe);
  EXPECT_FALSE(search.Matches(U16(folder / "a.jpg"), Links::kRefuse));
}

TEST(SameContent, APipeUnderTheNameIsNeitherReadNorACopy) {
  TempFolder folder;
  WriteFile(folder / "src.jpg", "");
  ASSERT_EQ(::mkfifo((folder / "a.jpg").c_str(), 0600), 0);
  PosixContentProbe probe;
  // Nothing writes to the pipe, so a plain open for reading would wait forever. The answer must be
  // empty whether links are refused or followed, as the name is no link.
  EXPECT_EQ(probe.HashOf(U16(folder / "a.jpg"), Links::kRefuse, {}), std::nullopt);
  EXPECT_EQ(probe.HashOf(U16(folder / "a.jpg"), Links::kFollow, {}), std::nullopt);
}

}  // namespace
}  // namespace sorvel::platform
