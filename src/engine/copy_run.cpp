#include "engine/copy_run.h"

#include <cerrno>
#include <cstddef>
#include <optional>

#include "core/failure.h"
#include "core/utf.h"
#include "engine/text.h"

namespace sorvel {
namespace {

constexpr char16_t kFailureSource[] = u"frm_Main.cmd_Start_Click";
constexpr char16_t kCrLf[] = u"\r\n";
constexpr int kMaxNumber = 999;
// Names listed in the closing message about files that got no free name; the rest are counted.
constexpr std::size_t kMaxListedNames = 20;

std::u16string JoinPath(const std::u16string& folder, const std::u16string& name,
                        const std::u16string& delimiter) {
  if (!folder.empty() && folder.ends_with(delimiter)) return folder + name;
  return folder + delimiter + name;
}

std::u16string ThreeDigits(int n) {
  std::u16string digits = DecimalText(n);
  while (digits.size() < 3) digits.insert(digits.begin(), u'0');
  return digits;
}

std::u16string QuestionText(const std::u16string& dir_to) {
  std::u16string text;
  for (const std::u16string& line : {std::u16string(u"  コピー先フォルダが存在しません  "),
                                     u"    [ " + dir_to + u" ]  ",
                                     std::u16string(),
                                     std::u16string(u"  フォルダを新たに作成しますか？  "),
                                     std::u16string(),
                                     std::u16string(u"    Yes : 作成する"),
                                     std::u16string(u"    No : コピー元にファイルをコピーする  "),
                                     std::u16string(u"    Cancel : やめる")}) {
    text += line + kCrLf;
  }
  return text;
}

std::u16string NoFreeNameText(const std::vector<std::u16string>& names) {
  std::u16string text = u"  空いている番号付きの名前 [001]～[999] がないため、";
  text += kCrLf;
  text += u"  次のファイルはコピーされませんでした  ";
  text += kCrLf;
  text += kCrLf;
  for (std::size_t i = 0; i < names.size() && i < kMaxListedNames; ++i) {
    text += u"    " + names[i] + kCrLf;
  }
  if (names.size() > kMaxListedNames) {
    text += u"    ほか " + DecimalText(static_cast<long long>(names.size() - kMaxListedNames)) +
            u" 件" + kCrLf;
  }
  return text;
}

// One run's walk over the captured names; a stop request or an early end leaves the loop.
class Run {
 public:
  Run(ProgramState& state, const CopyRunOptions& options, CopyHost& host, FileSystem& fs)
      : state_(state), options_(options), host_(host), fs_(fs) {}

  void Execute() {
    if (state_.va_str_DirTo.empty()) {
      host_.ShowInfo(u"  コピー先フォルダが指定されていません  ");
      host_.FocusSelect();
      return;
    }
    host_.SetCtrlEnabled(false);
    // Both bounds are read once, before the loop, as the window's list gave them.
    const std::ptrdiff_t first = 0;
    const std::ptrdiff_t last = static_cast<std::ptrdiff_t>(state_.va_ary_Files.size()) - 1;
    bar_.min = static_cast<double>(first);
    bar_.max = static_cast<double>(last + 1);
    bar_.value = bar_.min;
    host_.SetProgress(bar_);
    for (std::ptrdiff_t i = first; i <= last; ++i) {
      if (!CopySlot(state_.va_ary_Files.at(static_cast<std::size_t>(i)))) break;
    }
    EndSequence();
  }

 private:
  // Gives false when the loop must be left.
  bool CopySlot(const std::u16string& name) {
    if (YieldAndStop(YieldPoint::kSlotStart)) return false;
    if (bar_.value < bar_.max) {
      bar_.value += 1;
      host_.SetProgress(bar_);
    }
    if (!name.empty()) {
      const std::u16string ext = GetFileExt(name);
      const std::size_t dot = name.rfind(u'.');
      const std::u16string base = dot == std::u16string::npos ? name : name.substr(0, dot);
      const std::u16string source = JoinPath(state_.va_str_Path, name, options_.delimiter);
      const std::optional<std::u16string> dest = ChooseDestination();
      if (!dest) return false;
      const std::u16string body = options_.add_before ? state_.va_str_AddDirStr + base
                                                      : base + state_.va_str_AddDirStr;
      const std::u16string tail = ext.empty() ? std::u16string() : u"." + ext;
      if (fs_.IsNormalFile(source)) {
        const std::u16string target = JoinPath(*dest, body + tail, options_.delimiter);
        if (fs_.NameTaken(target) || !CopyTo(source, target)) {
          if (!SearchNumbered(source, *dest, body, tail)) no_free_name_.push_back(name);
          if (YieldAndStop(YieldPoint::kAfterSearch)) return false;
        }
      }
    }
    if (YieldAndStop(YieldPoint::kSlotEnd)) return false;
    host_.Yield(YieldPoint::kSlotEndAgain);
    return true;
  }

  // The folder this file goes to, or nothing when the loop must be left.
  std::optional<std::u16string> ChooseDestination() {
    const std::u16string& dir_to = state_.va_str_DirTo;
    if (fs_.FolderExists(dir_to)) return dir_to;
    switch (host_.AskQuestion(QuestionText(dir_to))) {
      case Answer::kYes:
        fs_.CreateFolder(dir_to);
        if (!fs_.FolderExists(dir_to)) {
          host_.ShowInfo(std::u16string(u"  フォルダの作成に失敗しました  ") + kCrLf);
          return std::nullopt;
        }
        return dir_to;
      case Answer::kNo:
        return state_.va_str_Path;
      case Answer::kCancel:
        break;
    }
    return std::nullopt;
  }

  // Gives true when a numbered name received the copy.
  bool SearchNumbered(const std::u16string& source, const std::u16string& dest,
                      const std::u16string& body, const std::u16string& tail) {
    for (int n = 1; n <= kMaxNumber; ++n) {
      const std::u16string numbered =
          JoinPath(dest, body + u"[" + ThreeDigits(n) + u"]" + tail, options_.delimiter);
      if (!fs_.NameTaken(numbered) && CopyTo(source, numbered)) return true;
      host_.Yield(YieldPoint::kNumberTaken);
    }
    return false;
  }

  // Gives false when another program took the name just before the commit.
  bool CopyTo(const std::u16string& source, const std::u16string& target) {
    const CopyProgressFn progress = [this](std::uint64_t done, std::uint64_t total) {
      host_.ShowFileProgress(done, total);
      host_.Yield(YieldPoint::kInsideFile);
    };
    return fs_.CopyNewFile(source, target, progress) == FileSystem::CopyResult::kCopied;
  }

  bool YieldAndStop(YieldPoint where) {
    host_.Yield(where);
    if (state_.va_int_Stop != kTrue) return false;
    state_.va_int_Stop = kFalse;
    return true;
  }

  void SetValue(double value) {
    bar_.value = value;
    host_.SetProgress(bar_);
  }

  void EndSequence() {
    host_.RefreshFileList();
    host_.ShowFileCount();
    SetValue(bar_.min);
    host_.Yield(YieldPoint::kEndSequence);
    SetValue(bar_.max);
    SetValue(bar_.min);
    host_.Yield(YieldPoint::kEndSequence);
    SetValue(bar_.max);
    SetValue(bar_.min);
    host_.Yield(YieldPoint::kEndSequence);
    host_.EnterDestinationHistory();
    host_.SetCtrlEnabled(true);
    if (state_.va_int_Stop == kTrue) state_.va_int_Stop = kFalse;
    if (!no_free_name_.empty()) host_.ShowInfo(NoFreeNameText(no_free_name_));
  }

  ProgramState& state_;
  const CopyRunOptions& options_;
  CopyHost& host_;
  FileSystem& fs_;
  Progress bar_;
  std::vector<std::u16string> no_free_name_;
};

}  // namespace

void CopyRun(ProgramState& state, const CopyRunOptions& options, CopyHost& host, FileSystem& fs) {
  try {
    Run(state, options, host, fs).Execute();
  } catch (...) {
    const int saved_errno = errno;
    const FailureInfo failure = DescribeCurrentException(kFailureSource, saved_errno);
    // The host's steps trap their own failures; nothing is left here to show one with.
    try {
      host.SetCtrlEnabled(true);
    } catch (...) {
    }
    try {
      host.ReportError(failure);
    } catch (...) {
    }
  }
}

}  // namespace sorvel
