/*
 * Checks that run_log::AppendFileLine, which adds a file line straight to a string, yields the
 * same bytes as building the line with run_log::FileLine and dumping it. Each table case goes down
 * both paths with the same arguments, so the dumped document is the reference and no expected text
 * is spelled out here.
 */
#include "records/run_log_schema.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "system/system_path.h"

namespace sorvel::platform {
namespace {

FileResult File(std::size_t slot, FileOutcome outcome, int number = 0, std::optional<CopyStamp> stamp = {},
                std::u16string error = {}) {
  FileResult file;
  file.slot = slot;
  file.outcome = outcome;
  file.number = number;
  file.stamp = stamp;
  file.error = std::move(error);
  return file;
}

// The line written straight is the document's line, byte for byte, for every kind of file.
TEST(RunLogSchema, FileLineWrittenStraightIsTheDocumentsLine) {
  // The negative ctime_ns makes the straight writer handle a sign, and the two empty optionals
  // make it handle absent members; `full` below fills both.
  CopyStamp stamp{.device = 2049, .inode = 1234567, .size = 4096, .mtime_ns = 1797843463260404172,
                  .ctime_ns = -5, .btime_ns = std::nullopt, .content = std::nullopt};
  CopyStamp full = stamp;
  full.btime_ns = 1797843463000000000;
  full.content = ContentHash{.high = 0x0123456789abcdefULL, .low = 0xfedcba9876543210ULL};
  struct Case {
    const char* name;
    FileResult file;
    std::u16string source;
    std::u16string target;
  };
  const std::u16string src = u"/home/利用者/写真/2003/a.jpg";
  const std::u16string dst = u"/mnt/コピー先/2003_a[007].jpg";
  const std::vector<Case> cases = {
      {"copied", File(1, FileOutcome::kCopied, 0, stamp), src, dst},
      {"numbered, every member of the stamp",
       File(99999, FileOutcome::kNumbered, 7, full), src, dst},
      {"not copied: a stamp is not written", File(0, FileOutcome::kNotNormal, 0, stamp), src, dst},
      {"no free number", File(3, FileOutcome::kNoFreeNumber), src, u""},
      {"failed, an error with every escape",
       File(0, FileOutcome::kFailed, 0, {}, u"\"引用\" \\ back\b\f\n\r\t\x01\x1f\x7f end"), src, dst},
      {"paths with quotes, controls and a slash", File(0, FileOutcome::kCopied),
       u"/a \"b\"/c\\d/\x7f\x10", u"/x/\ty"},
      {"a lone surrogate in the error", File(0, FileOutcome::kFailed, 0, {}, u"x\xD800y"), src, dst},
      {"a source name that is not UTF-8", File(0, FileOutcome::kCopied, 0, stamp),
       TextOfSystemBytes("/src/bad\xff.jpg"), dst},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The text already in the string must survive, since the expected value repeats it: the line
    // is appended after what is there, not written over it.
    std::string written = "{\"before\":1}\n";
    run_log::AppendFileLine(written, c.file, c.source, c.target);
    EXPECT_EQ(written, "{\"before\":1}\n" + run_log::Dump(run_log::FileLine(c.file, c.source, c.target)));
  }
}

}  // namespace
}  // namespace sorvel::platform
