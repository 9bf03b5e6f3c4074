/*
 * Tests a worker that copies planned files in advance into files without a name in the destination
 * folder, from which Take hands them out. A test calls Plan, takes copies in the planned order and
 * calls End to drop the rest. Take gives an empty optional when it has no copy to offer. Since the
 * worker runs on its own, the tests wait until enough unnamed files exist before they check
 * anything that depends on its progress.
 */
#include "copying/read_ahead.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/temp_folder.h"
#include "support/temp_folder_posix.h"

namespace sorvel::platform {
namespace {

namespace fs = std::filesystem;
using sorvel::testing::NamesIn;
using sorvel::testing::PatternBytes;
using sorvel::testing::TempFolder;
using sorvel::testing::UnnamedFilesIn;
using sorvel::testing::WaitForUnnamedFiles;
using sorvel::testing::WriteFile;

// What an unnamed copy holds, read through the process's own view of the descriptor.
std::string Content(const ReadAhead::Copy& copy) {
  // Opening this path gives a fresh read position, so the content is read from its start wherever
  // writing left the descriptor.
  return sorvel::testing::ReadFile("/proc/self/fd/" + std::to_string(copy.fd.Get()));
}

// Keeps this process on one CPU, so that the worker runs on after waking a taker, as it does
// on a busy machine.
class OneCpu {
 public:
  // The allowed CPUs are saved before they are narrowed to the current one, for the destructor to
  // put back. The 0 stands for the calling thread, and threads it starts later inherit the
  // setting.
  OneCpu() {
    ::sched_getaffinity(0, sizeof all_, &all_);
    cpu_set_t one {};
    CPU_SET(static_cast<std::size_t>(::sched_getcpu()), &one);
    ::sched_setaffinity(0, sizeof one, &one);
  }
  OneCpu(const OneCpu&) = delete;
  OneCpu& operator=(const OneCpu&) = delete;
  ~OneCpu() { ::sched_setaffinity(0, sizeof all_, &all_); }

 private:
  cpu_set_t all_ {};
};

class ReadAheadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(src_);
    fs::create_directory(dst_);
  }

  std::string Src(const std::string& name) const { return (src_ / name).string(); }
  // Opens the folder anew on each call, so every plan gets a descriptor of its own.
  Fd Dst() const { return Fd(::open(dst_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); }

  // Must stand first: src_ and dst_ are built from it. Members are destroyed in reverse order, so
  // ahead_ is gone before the folder is.
  TempFolder tmp_;
  fs::path src_ = tmp_ / "src";
  fs::path dst_ = tmp_ / "dst";
  ReadAhead ahead_{std::nullopt};
};

TEST_F(ReadAheadTest, MakesCopiesInOrderAndDropsThosePassedOver) {
  WriteFile(src_ / "a.txt", "alpha");
  WriteFile(src_ / "b.txt", "bravo");
  WriteFile(src_ / "c.txt", PatternBytes(200000));
  ASSERT_EQ(::chmod(Src("c.txt").c_str(), 0640), 0);
  ahead_.Plan({Src("a.txt"), Src("b.txt"), Src("c.txt")}, dst_.string(), Dst());
  // With all three copies begun, the takes below do not depend on how fast the worker starts.
  ASSERT_TRUE(WaitForUnnamedFiles(dst_, 3));
  EXPECT_EQ(NamesIn(dst_), std::vector<std::string>{}) << "nothing made ahead has a name";

  // This refusal must not use up the copy, since the next call takes it for the right folder.
  EXPECT_FALSE(ahead_.Take(Src("a.txt"), (tmp_ / "elsewhere").string())) << "made for another folder";
  const std::optional<ReadAhead::Copy> a = ahead_.Take(Src("a.txt"), dst_.string());
  ASSERT_TRUE(a);
  EXPECT_EQ(Content(*a), "alpha");
  const std::optional<ReadAhead::Copy> c = ahead_.Take(Src("c.txt"), dst_.string());
  ASSERT_TRUE(c);
  EXPECT_EQ(Content(*c), PatternBytes(200000));
  struct stat copy {}, source {};
  ASSERT_EQ(::fstat(c->fd.Get(), &copy), 0);
  ASSERT_EQ(::stat(Src("c.txt").c_str(), &source), 0);
  EXPECT_EQ(copy.st_mode & 07777, 0640u);
  EXPECT_EQ(copy.st_mtim.tv_sec, source.st_mtim.tv_sec);
  EXPECT_EQ(copy.st_mtim.tv_nsec, source.st_mtim.tv_nsec);
  // Three copies were made. Those of a.txt and c.txt live on through the descriptors held here,
  // and taking c.txt dropped the one between them, which leaves 2.
  EXPECT_EQ(UnnamedFilesIn(dst_), 2) << "b.txt, passed over, is dropped";
  EXPECT_FALSE(ahead_.Take(Src("b.txt"), dst_.string()));
  EXPECT_FALSE(ahead_.Take(Src("d.txt"), dst_.string())) << "never planned";
}

TEST_F(ReadAheadTest, MakesNothingAheadButSmallVisibleRegularFiles) {
  WriteFile(src_ / ".hidden", "hidden");
  ASSERT_EQ(::mkfifo(Src("fifo").c_str(), 0600), 0);
  fs::create_directory(src_ / "sub");
  // 1 MiB is too large to be copied ahead, while the 200,000 bytes of c.txt in the test above are
  // not.
  WriteFile(src_ / "large.bin", PatternBytes(std::size_t{1} << 20));
  WriteFile(src_ / "last.txt", "last");
  const std::vector<std::string> passed = {".hidden", "fifo", "sub", "gone.txt", "large.bin"};
  std::vector<std::string> plan;
  for (const auto& name : passed) plan.push_back(Src(name));
  plan.push_back(Src("last.txt"));
  ahead_.Plan(plan, dst_.string(), Dst());
  // The worker goes in order: once the last copy is made, it has decided on all the others.
  ASSERT_TRUE(WaitForUnnamedFiles(dst_, 1));
  // Asking for files that were skipped must not drop the copy of last.txt, which comes after them
  // in the plan.
  for (const auto& name : passed) EXPECT_FALSE(ahead_.Take(Src(name), dst_.string())) << name;
  EXPECT_TRUE(ahead_.Take(Src("last.txt"), dst_.string()));
}

TEST_F(ReadAheadTest, EndDropsEveryCopyNotTaken) {
  std::vector<std::string> plan;
  for (int i = 0; i < 100; ++i) {
    WriteFile(src_ / ("f" + std::to_string(i)), "x");
    plan.push_back(Src("f" + std::to_string(i)));
  }
  ahead_.Plan(plan, dst_.string(), Dst());
  ASSERT_TRUE(WaitForUnnamedFiles(dst_, 32));
  ::usleep(50000);
  // Of 100 planned files only 32 may be ready while none is taken. The pause before this check
  // gives a worker that ignores the limit time to go past it.
  EXPECT_EQ(UnnamedFilesIn(dst_), 32) << "no more are made ahead of the next one to be taken";
  ahead_.End();
  // Counted without waiting: the copies must be gone by the time End returns.
  EXPECT_EQ(UnnamedFilesIn(dst_), 0);
  EXPECT_FALSE(ahead_.Take(Src("f0"), dst_.string()));
  EXPECT_EQ(NamesIn(dst_), std::vector<std::string>{});
}

// The worker runs up to kWindow files ahead; a take waiting for a copy still being made must get
// that file's copy even when the worker has since come round to the same ring slot again.
TEST_F(ReadAheadTest, EveryCopyTakenIsOfTheFileAskedFor) {
  // More than the 32 that may be made ahead, so the worker can finish the plan only as copies are
  // taken.
  constexpr std::size_t kFiles = 40;
  std::vector<std::string> plan;
  std::vector<ino_t> inodes;
  for (std::size_t i = 0; i < kFiles; ++i) {
    const std::string name = "f" + std::to_string(i);
    // The first file is much larger than the rest, so its copy takes longest and is the likeliest
    // to be still in the making when it is asked for.
    WriteFile(src_ / name, i == 0 ? PatternBytes(250000) : "small " + name);
    plan.push_back(Src(name));
    struct stat st {};
    ASSERT_EQ(::stat(plan.back().c_str(), &st), 0);
    inodes.push_back(st.st_ino);
  }
  const OneCpu one_cpu;
  int taken = 0;
  for (int round = 0; round < 100; ++round) {
    ahead_.Plan(plan, dst_.string(), Dst());
    ASSERT_TRUE(WaitForUnnamedFiles(dst_, 1)) << "the first copy is under way";
    for (std::size_t i = 0; i < kFiles; ++i) {
      const std::optional<ReadAhead::Copy> copy = ahead_.Take(plan[i], dst_.string());
      // Having no copy is allowed, as it depends on timing; having another file's copy is not. The
      // inode number tells which source a copy was made from.
      if (!copy) continue;
      ++taken;
      ASSERT_EQ(copy->source.st_ino, inodes[i]) << "round " << round << ": the copy taken for f" << i
                                                << " is another file's";
    }
    ahead_.End();
  }
  // Without this the test would pass even if no take ever gave a copy.
  EXPECT_GT(taken, 0);
}

}  // namespace
}  // namespace sorvel::platform
