/*
 * Words the outcome of a copy run and its progress while it goes on. The summary adds up
 * per-outcome counts from the result; the standing text turns byte counts, speed and time left
 * into rounded figures with units. Both are computed from their argument alone, and parts whose
 * values are absent are left out.
 */
#include "engine/run_summary.h"

#include <algorithm>
#include <cmath>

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
    // A completed run gets no opening sentence; the counts speak for it.
    case RunEnd::kCompleted:
    case RunEnd::kNoDestination: break;
  }
  return {};
}

}  // namespace

std::u16string RunSummaryText(const CopyRunResult& result) {
  if (result.end == RunEnd::kNoDestination) return {};
  const std::size_t numbered = result.Count(FileOutcome::kNumbered);
  // Numbered copies are counted in the total and again in the brackets: 3 plain and 2 numbered
  // give 5, of which 2 numbered.
  const std::size_t copied = result.Count(FileOutcome::kCopied) + numbered;
  const std::size_t passed_over = result.Count(FileOutcome::kHidden) + result.Count(FileOutcome::kNotNormal) +
                                  result.Count(FileOutcome::kNoFreeNumber) + result.Count(FileOutcome::kNameTooLong);
  const std::size_t failed = result.Count(FileOutcome::kFailed);
  // Files already there come only with "同じ内容ならコピーしない"; without it the text is as ever.
  const std::size_t already = result.Count(FileOutcome::kAlreadyThere);
  const std::u16string already_text = already > 0 ? u"、既にある " + Count(already) + u" 件" : std::u16string();
  return EndText(result.end) + u"コピー " + Count(copied) + u" 件 (番号付き " + Count(numbered) + u" 件)" +
         already_text + u"、対象外 " + Count(passed_over) + u" 件、失敗 " + Count(failed) + u" 件";
}

}  // namespace sorvel

namespace sorvel {
namespace {

constexpr const char16_t* kUnits[] = {u"B", u"KB", u"MB", u"GB", u"TB"};
// Index of the last entry in kUnits; the two must change together, as UnitOf's result indexes the
// array.
constexpr int kLastUnit = 4;

// Divides by 1024 until the value fits: 1,536 bytes give unit 1 (KB). Beyond the last unit the
// figure simply grows.
int UnitOf(double bytes) {
  int unit = 0;
  while (unit < kLastUnit && bytes >= 1024.0) {
    bytes /= 1024.0;
    ++unit;
  }
  return unit;
}

double InUnit(double bytes, int unit) {
  for (int i = 0; i < unit; ++i) bytes /= 1024.0;
  return bytes;
}

// Rounded to tenths by integers, so that the text does not depend on the stream's locale.
std::u16string Decimal(double value, bool tenths) {
  if (!tenths) return DecimalText(static_cast<long long>(value + 0.5));
  // Adding 0.5 before the cast rounds correctly only for values not below zero: 1.26 becomes 13
  // tenths, shown as "1.3".
  const long long tens = static_cast<long long>(value * 10.0 + 0.5);
  return DecimalText(tens / 10) + u"." + DecimalText(tens % 10);
}

std::u16string Amount(double bytes, int unit) { return Decimal(InUnit(bytes, unit), unit > 0); }

std::u16string TimeLeft(double seconds) {
  // Rounding up keeps a fraction of a second from showing as 0 while bytes remain.
  const auto whole = static_cast<long long>(std::ceil(seconds));
  const long long hours = whole / 3600;
  const long long minutes = whole / 60 % 60;
  const long long secs = whole % 60;
  // Seconds are dropped once there are hours: 3,725 seconds read as 1 hour 2 minutes.
  if (hours > 0) return DecimalText(hours) + u" 時間 " + DecimalText(minutes) + u" 分";
  if (minutes > 0) return DecimalText(minutes) + u" 分 " + DecimalText(secs) + u" 秒";
  return DecimalText(secs) + u" 秒";
}

}  // namespace

std::u16string RunStandingText(const RunStanding& standing) {
  std::u16string text = Count(standing.files_done) + u" / " + Count(standing.files_all) + u" 件  ";
  const auto done = static_cast<double>(standing.bytes_done);
  if (standing.bytes_all) {
    const auto all = static_cast<double>(*standing.bytes_all);
    // Both amounts share the unit of the larger one, so they can be compared at a glance, and done
    // may exceed all.
    const int unit = UnitOf(std::max(done, all));
    text += Amount(done, unit) + u" / " + Amount(all, unit) + u" " + kUnits[unit];
  } else {
    const int unit = UnitOf(done);
    text += Amount(done, unit) + u" " + kUnits[unit];
  }
  // Without a positive speed there is neither a rate nor a time left, and the division below is
  // never reached with zero.
  if (!standing.bytes_per_second || *standing.bytes_per_second <= 0) return text;
  const double speed = *standing.bytes_per_second;
  const int unit = UnitOf(speed);
  const double in_unit = InUnit(speed, unit);
  // From 9.95 on, tenths would round to "10.0", so the rate switches to whole numbers there: 9.94
  // shows as 9.9, 9.96 as 10.
  text += u"  " + Decimal(in_unit, unit > 0 && in_unit < 9.95) + u" " + kUnits[unit] + u"/秒";
  // The byte counts are unsigned, so the difference would wrap if more were done than expected.
  if (standing.bytes_all && *standing.bytes_all >= standing.bytes_done) {
    text += u"  残り " + TimeLeft(static_cast<double>(*standing.bytes_all - standing.bytes_done) / speed);
  }
  return text;
}

std::u16string RunStoppingText() { return u"中止しています…"; }

}  // namespace sorvel
