#include "engine/run_summary.h"

#include "core/utf.h"

namespace sorvel {
namespace {

std::u16string Count(std::size_t n) { return DecimalText(static_cast<long long>(n)); }

std::u16string EndText(RunEnd end) {
  switch (end) {
    case RunEnd::kStopped: return u"中止しました。";
    case RunEnd::kCancelled: return u"取り消しました。";
    case RunEnd::kCreationFailed: return u"フォルダを作成できませんでした。";
    case RunEnd::kFailed: return u"エラーで中断しました。";
    case RunEnd::kCompleted:
    case RunEnd::kNoDestination: break;
  }
  return {};
}

}  // namespace

std::u16string RunSummaryText(const CopyRunResult& result) {
  if (result.end == RunEnd::kNoDestination) return {};
  const std::size_t numbered = result.Count(FileOutcome::kNumbered);
  const std::size_t copied = result.Count(FileOutcome::kCopied) + numbered;
  const std::size_t passed_over = result.Count(FileOutcome::kHidden) + result.Count(FileOutcome::kNotNormal) +
                                  result.Count(FileOutcome::kNoFreeNumber) + result.Count(FileOutcome::kNameTooLong);
  const std::size_t failed = result.Count(FileOutcome::kFailed);
  return EndText(result.end) + u"コピー " + Count(copied) + u" 件 (番号付き " + Count(numbered) + u" 件)、対象外 " +
         Count(passed_over) + u" 件、失敗 " + Count(failed) + u" 件";
}

}  // namespace sorvel
