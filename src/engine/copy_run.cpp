#include "engine/copy_run.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>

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
// Numbered names looked up one by one in a folder before the run lists it instead: below this,
// lookups cost less than a listing of a large folder (one lookup costs about as much as listing
// five names on ext4).
constexpr int kLookupsBeforeListing = 64;
// "[", three digits and "]".
constexpr std::size_t kNumberWidth = 5;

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

// The numbered names "body[NNN]tail" known taken in one folder during one run: those the run
// found taken or committed there and, once it has looked up many, those of one listing.
// A number known taken is passed over without a lookup; a number freed since may thus be passed
// over too, which never replaces anything. Names taken since are caught by the lookup before each
// copy and by the commit, which refuses a taken name.
class TakenNumbers {
 public:
  class Numbers {
   public:
    bool Has(int n) const {
      return static_cast<std::size_t>(n) < bits_.size() && bits_[static_cast<std::size_t>(n)];
    }
    void Add(int n) {
      if (static_cast<std::size_t>(n) >= bits_.size()) bits_.resize(static_cast<std::size_t>(n) + 1);
      bits_[static_cast<std::size_t>(n)] = true;
    }

   private:
    std::vector<bool> bits_;  ///< sized to the highest number known, as most names have few
  };

  /// The numbers known taken for one body and tail; the reference lives as long as the index.
  Numbers& For(const std::u16string& body, const std::u16string& tail) {
    probe_.text.assign(body);
    probe_.text.append(tail);
    probe_.split = body.size();
    return numbers_[probe_];
  }

  /// True when n is known taken; the lookup that would follow is counted, and the one that
  /// passes kLookupsBeforeListing lists the folder first.
  bool KnownTaken(const Numbers& numbers, int n, FileSystem& fs, const std::u16string& folder) {
    if (numbers.Has(n)) return true;
    if (!listed_ && ++lookups_ > kLookupsBeforeListing) {
      listed_ = true;
      // A folder that cannot be listed is searched name by name, as before the listing.
      fs.ListNames(folder, [this](std::u16string_view name) { Record(name); });
    }
    return numbers.Has(n);
  }

 private:
  struct Key {
    std::u16string text;  ///< body and tail, joined
    std::size_t split = 0;  ///< length of the body
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const {
      return std::hash<std::u16string>{}(key.text) ^ (key.split * 0x9E3779B97F4A7C15u);
    }
  };

  // A tail is empty or "." and an extension without a dot, so "[NNN]" ends the name or stands
  // just before its last dot.
  void Record(std::u16string_view name) {
    if (name.size() >= kNumberWidth) RecordAt(name, name.size() - kNumberWidth);
    const std::size_t dot = name.rfind(u'.');
    if (dot != std::u16string_view::npos && dot >= kNumberWidth) RecordAt(name, dot - kNumberWidth);
  }

  void RecordAt(std::u16string_view name, std::size_t open) {
    if (name[open] != u'[' || name[open + kNumberWidth - 1] != u']') return;
    int n = 0;
    for (std::size_t i = open + 1; i < open + kNumberWidth - 1; ++i) {
      if (name[i] < u'0' || name[i] > u'9') return;
      n = n * 10 + (name[i] - u'0');
    }
    if (n == 0) return;
    probe_.text.assign(name.substr(0, open));
    probe_.text.append(name.substr(open + kNumberWidth));
    probe_.split = open;
    numbers_[probe_].Add(n);
  }

  std::unordered_map<Key, Numbers, KeyHash> numbers_;
  Key probe_;  ///< reused, so that a lookup of a known key allocates nothing
  int lookups_ = 0;
  bool listed_ = false;
};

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
    // Stop can only be asked for while a run goes on; a request left by a failed run is stale.
    state_.va_int_Stop = kFalse;
    // Both bounds are read once, before the loop, as the window's list gave them.
    const std::ptrdiff_t first = 0;
    const std::ptrdiff_t last = static_cast<std::ptrdiff_t>(state_.va_ary_Files.size()) - 1;
    slots_ = state_.va_ary_Files.size();
    bar_.min = static_cast<double>(first);
    bar_.max = static_cast<double>(last + 1);
    bar_.value = bar_.min;
    host_.SetProgress(bar_);
    for (std::ptrdiff_t i = first; i <= last; ++i) {
      if (!CopySlot(static_cast<std::size_t>(i))) break;
    }
    EndSequence();
  }

 private:
  // Gives false when the loop must be left.
  bool CopySlot(std::size_t slot) {
    if (YieldAndStop(YieldPoint::kSlotStart)) return false;
    if (bar_.value < bar_.max) {
      bar_.value += 1;
      host_.SetProgress(bar_);
    }
    // Read after the yield and kept as a copy: an event in a yield may capture anew; a slot gone
    // since the bounds were read is a failure, not a read past the list.
    const std::u16string name = state_.va_ary_Files.at(slot);
    if (!name.empty()) {
      const std::u16string ext = GetFileExt(name);
      const std::size_t dot = name.rfind(u'.');
      const std::u16string base = dot == std::u16string::npos ? name : name.substr(0, dot);
      const std::u16string source = JoinPath(state_.va_str_Path, name, options_.delimiter);
      const std::optional<std::u16string> dest = ChooseDestination();
      if (!dest) return false;
      PlanFrom(slot, *dest);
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

  // Tells the file system the copies to come whenever their folders change.
  void PlanFrom(std::size_t slot, const std::u16string& dest) {
    if (planned_ && planned_dest_ == dest && planned_path_ == state_.va_str_Path) return;
    planned_ = true;
    planned_dest_ = dest;
    planned_path_ = state_.va_str_Path;
    std::vector<std::u16string> sources;
    const std::size_t end = std::min(slots_, state_.va_ary_Files.size());
    for (std::size_t j = slot; j < end; ++j) {
      const std::u16string& name = state_.va_ary_Files[j];
      if (!name.empty()) sources.push_back(JoinPath(state_.va_str_Path, name, options_.delimiter));
    }
    fs_.PlanCopies(sources, dest);
  }

  // Gives true when a numbered name received the copy.
  bool SearchNumbered(const std::u16string& source, const std::u16string& dest,
                      const std::u16string& body, const std::u16string& tail) {
    TakenNumbers& index = taken_[dest];
    TakenNumbers::Numbers& taken = index.For(body, tail);
    for (int n = 1; n <= kMaxNumber; ++n) {
      if (!index.KnownTaken(taken, n, fs_, dest)) {
        const std::u16string numbered =
            JoinPath(dest, body + u"[" + ThreeDigits(n) + u"]" + tail, options_.delimiter);
        const bool copied = !fs_.NameTaken(numbered) && CopyTo(source, numbered);
        taken.Add(n);
        if (copied) return true;
      }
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
    fs_.EndPlan();
    fs_.Flush();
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
  std::map<std::u16string, TakenNumbers> taken_;  ///< by destination folder
  std::size_t slots_ = 0;  ///< the capture's size when the run began
  bool planned_ = false;
  std::u16string planned_dest_;
  std::u16string planned_path_;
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
      fs.EndPlan();
      fs.Flush();  // the copies committed before the failure stay, and must last
    } catch (...) {
    }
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
