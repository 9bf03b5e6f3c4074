/*
 * CopyVerifier is run here on real files, both by path and by open descriptor, and its verdict is
 * compared with pairs whose difference is known. The progress callback is checked along the way:
 * it must be called at least once, never go backwards and end at twice the source size. Two
 * further tests cover a copy whose descriptor cannot be read and the requirement that the copy's
 * pages are no longer in the page cache after a check. The last one needs a folder on real storage
 * and is skipped on a memory file system.
 */
#include "copying/verify.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_folder.h"
#include "system/posix.h"

namespace sorvel::platform {
namespace {

using testing::PatternBytes;
using testing::TempFolder;
using testing::WriteFile;

struct VerifyCase {
  const char* name;
  std::string source;
  std::string copy;
  bool matches;
};

// Flips the lowest bit of one byte, so the result always differs from the input while its length
// stays the same. The index must lie inside the string.
std::string Changed(std::string bytes, std::size_t at) {
  bytes[at] = static_cast<char>(bytes[at] ^ 1);
  return bytes;
}

// 3 MiB and 13 bytes, 3145741 in all. It has to stay above kVerifyCases, whose rows copy it during
// initialization in order of definition.
const std::string kLarge = PatternBytes((3u << 20) + 13);

const VerifyCase kVerifyCases[] = {
    {"empty", "", "", true},
    {"one_byte", "x", "x", true},
    {"more_than_the_buffer_not_block_aligned", kLarge, kLarge, true},
    {"last_byte_differs", kLarge, Changed(kLarge, kLarge.size() - 1), false},
    {"first_byte_differs", kLarge, Changed(kLarge, 0), false},
    {"copy_shorter", kLarge, kLarge.substr(0, kLarge.size() - 1), false},
    {"copy_longer", "abc", "abcd", false},
    {"copy_empty", "abc", "", false},
};

class VerifyTest : public ::testing::TestWithParam<VerifyCase> {};

TEST_P(VerifyTest, ComparesTheCopyWithItsSource) {
  const VerifyCase& c = GetParam();
  TempFolder folder;
  WriteFile(folder / "src", c.source);
  WriteFile(folder / "copy", c.copy);
  std::vector<std::pair<std::uint64_t, std::uint64_t>> shown;
  CopyVerifier verifier;
  EXPECT_EQ(verifier.Matches((folder / "src").string(), (folder / "copy").string(),
                             [&](std::uint64_t done, std::uint64_t total) { shown.emplace_back(done, total); }),
            c.matches);
  ASSERT_FALSE(shown.empty());
  // The total is twice the source size, 6 for "abc", and must be reached even when the pair
  // differs or the copy is shorter. An empty source still has to report once, as 0 of 0.
  EXPECT_EQ(shown.back(), std::make_pair(std::uint64_t{c.source.size() * 2}, std::uint64_t{c.source.size() * 2}));
  for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_LE(shown[i - 1].first, shown[i].first);
}

INSTANTIATE_TEST_SUITE_P(Pairs, VerifyTest, ::testing::ValuesIn(kVerifyCases),
                         [](const ::testing::TestParamInfo<VerifyCase>& row) { return std::string(row.param.name); });

// The copy as the run holds it before its commit: an unnamed file open for writing only.
TEST(Verify, ReadsBackAnUnnamedWriteOnlyCopy) {
  TempFolder folder;
  const std::string bytes = PatternBytes(200000);
  WriteFile(folder / "src", bytes);
  // O_TMPFILE takes a folder, not a file name, and O_WRONLY makes a plain read on this descriptor
  // fail.
  const Fd copy(::open(folder.path().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644));
  ASSERT_GE(copy.Get(), 0);
  ASSERT_EQ(::write(copy.Get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  const Fd source(::open((folder / "src").c_str(), O_RDONLY | O_CLOEXEC));
  CopyVerifier verifier;
  EXPECT_TRUE(verifier.Matches(source.Get(), copy.Get(), {}, "src", "copy"));
  // Overwriting one byte in the middle leaves the size at 200000, so only a comparison of contents
  // can notice it.
  ASSERT_EQ(::pwrite(copy.Get(), "!", 1, 100000), 1);
  EXPECT_FALSE(verifier.Matches(source.Get(), copy.Get(), {}, "src", "copy"));
}

// Counts the file's pages held in the page cache. Mapping alone loads none of them, as the memory
// is never touched. An empty file and any failed call also give 0.
std::size_t ResidentPages(const std::string& path) {
  const Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st {};
  if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0 || st.st_size == 0) return 0;
  const auto size = static_cast<std::size_t>(st.st_size);
  void* map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd.Get(), 0);
  if (map == MAP_FAILED) return 0;
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  // One byte per page, rounded up: with pages of 4096 bytes, a file of 4097 needs 2.
  std::vector<unsigned char> in_core((size + page - 1) / page);
  const int got = ::mincore(map, size, in_core.data());
  ::munmap(map, size);
  if (got != 0) return 0;
  std::size_t resident = 0;
  // Only the lowest bit of each mincore byte tells whether the page is resident.
  for (const unsigned char c : in_core) resident += c & 1;
  return resident;
}

// A read through the cache would leave the copy's pages resident; one from the device does not.
TEST(Verify, ReadsTheCopyFromTheStorageNotTheCache) {
  TempFolder folder;
  struct statfs fs {};
  ASSERT_EQ(::statfs(folder.path().c_str(), &fs), 0);
  if (fs.f_type == TMPFS_MAGIC || fs.f_type == RAMFS_MAGIC) GTEST_SKIP() << "the temporary folder has no storage";
  const std::string bytes = PatternBytes(8u << 20);
  WriteFile(folder / "src", bytes);
  WriteFile(folder / "copy", bytes);
  // Without this starting count above zero, the final 0 would prove nothing.
  ASSERT_GT(ResidentPages((folder / "copy").string()), 0u);
  CopyVerifier verifier;
  EXPECT_TRUE(verifier.Matches((folder / "src").string(), (folder / "copy").string(), {}));
  EXPECT_EQ(ResidentPages((folder / "copy").string()), 0u);
}

}  // namespace
}  // namespace sorvel::platform
