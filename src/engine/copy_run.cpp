#include "engine/copy_run.h"

#include <cstdio>

#include "core/failure.h"
#include "engine/text.h"

namespace sorvel {

namespace {

std::u16string Join(const std::u16string& folder, const std::u16string& name,
                    const std::u16string& delimiter) {
  if (folder.size() >= delimiter.size() &&
      folder.compare(folder.size() - delimiter.size(), delimiter.size(), delimiter) == 0) {
    return folder + name;
  }
  return folder + delimiter + name;
}

std::u16string Numbered(int n) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "[%03d]", n);
  return std::u16string(digits, digits + 5);
}

std::u16string QuestionText(const std::u16string& dir_to) {
  const std::u16string crlf = u"\r\n";
  return u"  コピー先フォルダが存在しません  " + crlf + u"    [ " + dir_to + u" ]  " + crlf + crlf +
         u"  フォルダを新たに作成しますか？  " + crlf + crlf + u"    Yes : 作成する" + crlf +
         u"    No : コピー元にファイルをコピーする  " + crlf + u"    Cancel : やめる" + crlf;
}

}  // namespace

void CopyRun(ProgramState& state, const CopyRunOptions& options, CopyHost& host, FileSystem& fs) {
  try {
    if (state.va_str_DirTo.empty()) {
      host.ShowInfo(u"  コピー先フォルダが指定されていません  ");
      host.FocusSelect();
      return;
    }
    host.SetCtrlEnabled(false);
    Progress bar{0, static_cast<double>(state.va_ary_Files.size()), 0};
    host.SetProgress(bar);
    const auto stop_requested = [&] {
      if (state.va_int_Stop != kTrue) return false;
      state.va_int_Stop = kFalse;
      return true;
    };
    const std::size_t last = state.va_ary_Files.size();
    for (std::size_t i = 0; i < last; ++i) {
      host.Yield(YieldPoint::kSlotStart);
      if (stop_requested()) break;
      if (bar.value < bar.max) {
        bar.value += 1;
        host.SetProgress(bar);
      }
      const std::u16string name = state.va_ary_Files[i];
      if (!name.empty()) {
        const std::u16string ext = GetFileExt(name);
        const std::u16string base = ext.empty() && name.find(u'.') == std::u16string::npos
                                        ? name
                                        : name.substr(0, name.size() - ext.size() - 1);
        const std::u16string source = Join(state.va_str_Path, name, options.delimiter);
        std::u16string folder;
        if (fs.FolderExists(state.va_str_DirTo)) {
          folder = state.va_str_DirTo;
        } else {
          const Answer answer = host.AskQuestion(QuestionText(state.va_str_DirTo));
          if (answer == Answer::kYes) {
            fs.CreateFolder(state.va_str_DirTo);
            if (!fs.FolderExists(state.va_str_DirTo)) {
              host.ShowInfo(u"  フォルダの作成に失敗しました  \r\n");
              break;
            }
            folder = state.va_str_DirTo;
          } else if (answer == Answer::kNo) {
            folder = state.va_str_Path;
          } else {
            break;
          }
        }
        const std::u16string body = options.add_before ? state.va_str_AddDirStr + base
                                                       : base + state.va_str_AddDirStr;
        const std::u16string dot_ext = ext.empty() ? std::u16string() : u"." + ext;
        if (fs.IsNormalFile(source)) {
          const auto progress = [&](std::uint64_t, std::uint64_t) {
            host.Yield(YieldPoint::kInsideFile);
          };
          const std::u16string target = Join(folder, body + dot_ext, options.delimiter);
          bool copied = !fs.NameTaken(target) &&
                        fs.CopyNewFile(source, target, progress) == FileSystem::CopyResult::kCopied;
          for (int n = 1; !copied && n <= 999; ++n) {
            const std::u16string numbered = Join(folder, body + Numbered(n) + dot_ext, options.delimiter);
            copied = !fs.NameTaken(numbered) &&
                     fs.CopyNewFile(source, numbered, progress) == FileSystem::CopyResult::kCopied;
            if (!copied) host.Yield(YieldPoint::kNumberTaken);
          }
          host.Yield(YieldPoint::kAfterSearch);
          if (stop_requested()) break;
        }
      }
      host.Yield(YieldPoint::kSlotEnd);
      if (stop_requested()) break;
      host.Yield(YieldPoint::kSlotEndAgain);
    }
    host.RefreshFileList();
    host.ShowFileCount();
    for (int flash = 0; flash < 3; ++flash) {
      bar.value = bar.min;
      host.SetProgress(bar);
      host.Yield(YieldPoint::kEndSequence);
      if (flash < 2) {
        bar.value = bar.max;
        host.SetProgress(bar);
      }
    }
    host.EnterDestinationHistory();
    host.SetCtrlEnabled(true);
    if (state.va_int_Stop == kTrue) state.va_int_Stop = kFalse;
  } catch (...) {
    const FailureInfo failure = DescribeCurrentException(u"frm_Main.cmd_Start_Click", errno);
    host.SetCtrlEnabled(true);
    host.ReportError(failure);
  }
}

}  // namespace sorvel
