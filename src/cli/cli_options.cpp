/*
 * Turns the argument list into one CliOptions, or throws UsageError at the first argument it can't
 * accept. A single pass from left to right separates options from plain words and stores values as
 * it meets them, so a repeated option keeps its last value. The mode of a normal run is settled
 * after the pass, because --runs, --undo and --dry-run may stand anywhere among the arguments, and
 * then the plain words are divided into sources and destination. Nothing here looks at the disk;
 * paths are stored as given.
 */
#include "cli/cli_options.h"

#include <algorithm>
#include <string_view>

#include "core/utf.h"

namespace sorvel::cli {

// The base class holds the message as UTF-8 for what(), while message_ keeps the UTF-16 text.
UsageError::UsageError(const std::u16string& message) : std::runtime_error(ToUtf8(message)), message_(message) {}

namespace {

std::u16string Text(std::string_view word) { return FromUtf8(word); }

// A count of the naming inputs: decimal digits only, as the window's number boxes take them.
std::u16string Count(std::string_view option, std::string_view value) {
  // Nine digits cap the value at 999999999, which fits a 32-bit signed integer. The digits are
  // returned as typed, so "007" stays "007"; a sign, a space or an empty value is refused.
  const bool digits = !value.empty() && value.size() <= 9 &&
                      std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!digits) throw UsageError(Text(option) + u" には 0 以上の整数を指定してください: " + Text(value));
  return Text(value);
}

bool Position(std::string_view value) {
  if (value == "before" || value == "前") return true;
  if (value == "after" || value == "後") return false;
  throw UsageError(u"--position には before か after を指定してください: " + Text(value));
}

}  // namespace

CliOptions ParseCommandLine(const std::vector<std::string>& args) {
  CliOptions options;
  std::vector<std::string> words;
  bool runs = false;
  bool undo = false;
  bool dry_run = false;
  bool only_words = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" or an empty argument is shorter than two characters and so counts as a word.
    // After "--" this branch takes each remaining argument, which lets a file name begin with a
    // dash.
    if (only_words || arg.size() < 2 || !arg.starts_with("--")) {
      if (!only_words && arg.size() > 1 && arg[0] == '-') throw UsageError(u"不明なオプションです: " + Text(arg));
      words.push_back(arg);
      continue;
    }
    if (arg == "--") {
      only_words = true;
      continue;
    }
    std::string name = arg;
    std::optional<std::string> inline_value;
    // Splits at the first '=', so "--separator==" gives the value "=" and "--head=" gives an empty
    // value, which still counts as given.
    if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
      name = arg.substr(0, eq);
      inline_value = arg.substr(eq + 1);
    }
    // Without "=", this moves i past the argument it takes, so call it once per option. The next
    // argument is taken even if it looks like an option: "--head --yes" makes the head "--yes".
    const auto value = [&]() -> std::string {
      if (inline_value) return *inline_value;
      if (i + 1 >= args.size()) throw UsageError(Text(name) + u" には値が必要です");
      return args[++i];
    };
    const auto flag = [&](bool& target) {
      if (inline_value) throw UsageError(Text(name) + u" は値を取りません");
      target = true;
    };
    // Returning at once means that later arguments are not checked and the rule on conflicting
    // modes is not applied.
    if (name == "--help" || name == "-h") {
      options.mode = Mode::kHelp;
      return options;
    } else if (name == "--version") {
      options.mode = Mode::kVersion;
      return options;
    } else if (name == "--dry-run") {
      flag(dry_run);
    } else if (name == "--runs") {
      flag(runs);
    } else if (name == "--undo") {
      undo = true;
      // The run number is optional, so value() would not do here: it throws when nothing follows.
      // "--undo 12" takes 12, while "--undo --yes" leaves run unset. The text is stored unchecked,
      // and UndoRun tests that it is a number.
      if (inline_value) {
        options.run = *inline_value;
      } else if (i + 1 < args.size() && !args[i + 1].starts_with("-")) {
        options.run = args[++i];
      }
    } else if (name == "--yes") {
      flag(options.yes);
    } else if (name == "--json") {
      flag(options.json);
    } else if (name == "--subfolders") {
      flag(options.sub_folders);
    } else if (name == "--verify") {
      flag(options.verify);
    } else if (name == "--skip-same") {
      flag(options.skip_same);
    } else if (name == "--create") {
      flag(options.create);
    } else if (name == "--separator") {
      options.naming.separator = Text(value());
    } else if (name == "--head") {
      options.naming.head = Text(value());
    } else if (name == "--foot") {
      options.naming.foot = Text(value());
    } else if (name == "--skip-head") {
      options.naming.skip_head = Count(name, value());
    } else if (name == "--skip-tail") {
      options.naming.skip_tail = Count(name, value());
    } else if (name == "--max-length") {
      options.naming.max_length = Count(name, value());
    } else if (name == "--position") {
      options.naming.add_before = Position(value());
    } else if (name == "--table") {
      options.naming.table_file = value();
    } else if (name == "--settings") {
      options.settings_file = value();
    } else {
      throw UsageError(u"不明なオプションです: " + Text(arg));
    }
  }
  // Adding the flags as 0 or 1 catches each pair as well as all three together; repeating one flag
  // still counts once.
  if (static_cast<int>(runs) + static_cast<int>(undo) + static_cast<int>(dry_run) > 1) {
    throw UsageError(u"--dry-run、--runs、--undo は同時に指定できません");
  }
  if (runs || undo) {
    options.mode = runs ? Mode::kRuns : Mode::kUndo;
    if (!words.empty()) throw UsageError(u"余分な引数があります: " + Text(words.front()));
    return options;
  }
  options.mode = dry_run ? Mode::kDryRun : Mode::kCopy;
  // The last word is the destination and the others are sources in their given order: "a b out"
  // copies a and b to out. It must be popped before the rest is moved into sources.
  if (words.size() < 2) throw UsageError(u"コピー元とコピー先を指定してください");
  options.destination = words.back();
  words.pop_back();
  options.sources = std::move(words);
  return options;
}

std::u16string UsageText() {
  return u"使い方:\n"
         u"  sorvel-copy [オプション] コピー元... コピー先\n"
         u"  sorvel-copy --dry-run [オプション] コピー元... コピー先\n"
         u"  sorvel-copy --runs [--json]\n"
         u"  sorvel-copy --undo [実行番号] [--yes] [--json]\n"
         u"\n"
         u"ファイルをコピー先フォルダへ、Sorvel と同じ名前 (コピー元フォルダのパスから作る付加文字列と\n"
         u"ファイル名) でコピーします。既存のファイルは上書きせず、[001] からの番号を付けます。\n"
         u"コピー元にフォルダを指定すると、そのファイルすべてをコピーします。コピー元はすべて同じ\n"
         u"フォルダのものでなければなりません。名前の設定は Sorvel の設定ファイルから読みます。\n"
         u"\n"
         u"オプション:\n"
         u"  --separator TEXT       区切り文字\n"
         u"  --skip-head N          先頭から除くフォルダ名の数\n"
         u"  --skip-tail N          末尾から除くフォルダ名の数\n"
         u"  --max-length N         フォルダ名の最大文字数\n"
         u"  --head TEXT            前に付ける文字列\n"
         u"  --foot TEXT            後に付ける文字列\n"
         u"  --position before|after  付加文字列の位置 (既定は before: 前)\n"
         u"  --table FILE           置換表 (1 行に 置換前 TAB 置換後)\n"
         u"  --settings FILE        読む設定ファイル\n"
         u"  --subfolders           サブフォルダを含める\n"
         u"  --verify               コピー後に照合\n"
         u"  --skip-same            同じ内容ならコピーしない\n"
         u"  --create               コピー先フォルダがなければ作成する (1 階層)\n"
         u"  --dry-run              コピーせずに、コピーする名前を表示する\n"
         u"  --json                 1 行に 1 つの JSON オブジェクトで出力する\n"
         u"  --runs                 記録された実行の一覧\n"
         u"  --undo [RUN]           最後の実行 (または RUN) を元に戻す\n"
         u"  --yes                  確認せずに元に戻す\n"
         u"  --help, --version\n"
         u"\n"
         u"終了状態: 0 すべてコピーまたは予定どおり対象外、1 失敗または中止、2 使い方の誤り\n";
}

}  // namespace sorvel::cli
