/*
 * Picks the text for a run's state by order of precedence: use, then undo, then a missing end,
 * which must be ruled out before *run.end is read.
 */
#include "records/run_log.h"

namespace sorvel::platform {

std::u16string RunStateText(const LoggedRun& run) {
  if (run.in_use) return u"実行中";
  if (run.undos > 0) return u"元に戻し済み";
  if (!run.end) return run.cut ? u"途中で終了 (記録が不完全)" : u"途中で終了";
  switch (*run.end) {
    case RunEnd::kCompleted: return u"完了";
    case RunEnd::kStopped: return u"中止";
    case RunEnd::kFailed: return u"エラー";
    case RunEnd::kCancelled:
    case RunEnd::kCreationFailed:
    case RunEnd::kNoDestination: break;
  }
  return u"取り消し";
}

}  // namespace sorvel::platform
