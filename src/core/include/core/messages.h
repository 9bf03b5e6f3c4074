#pragma once

#include <string>
#include <string_view>

namespace sorvel {

/// The line end of the program's message texts, as the design's boxes have them.
inline constexpr char16_t kCrLf[] = u"\r\n";

/// A description the program writes itself into a failure, in UTF-8. "%1" and "%2" mark the
/// places of what it names (a path, or the kind of file and its path); the system's own error
/// text follows it in the error report.
struct Message {
  const char* text;
  operator std::string() const { return text; }
};

/// A description with its places filled in order: each "+" puts a text in the next place.
class Description {
 public:
  explicit Description(Message message) : text_(message.text) {}
  operator std::string() const { return text_; }

  friend Description operator+(Description d, std::string_view part) {
    const std::string mark = "%" + std::to_string(d.next_++);
    // Searched after the parts put in so far, so a "%2" inside a path is never taken for a place.
    if (const std::size_t at = d.text_.find(mark, d.from_); at != std::string::npos) {
      d.text_.replace(at, mark.size(), part);
      d.from_ = at + part.size();
    }
    return d;
  }

 private:
  std::string text_;
  int next_ = 1;
  std::size_t from_ = 0;
};

inline Description operator+(Message message, std::string_view part) { return Description(message) + part; }

namespace msg {

// Files and folders.
inline constexpr Message kCannotLookUp{"「%1」を調べられません"};
inline constexpr Message kCannotOpen{"「%1」を開けません"};
inline constexpr Message kCannotRead{"「%1」を読み込めません"};
inline constexpr Message kCannotWrite{"「%1」に書き込めません"};
inline constexpr Message kCannotCreate{"「%1」を作成できません"};
inline constexpr Message kCannotCreateFileIn{"フォルダ「%1」にファイルを作成できません"};
inline constexpr Message kNoFreeTempName{"フォルダ「%1」に一時ファイルを作れる名前がありません"};
inline constexpr Message kCannotCreateFolder{"フォルダ「%1」を作成できません"};
inline constexpr Message kCannotOpenFolder{"フォルダ「%1」を開けません"};
inline constexpr Message kCannotReadFolder{"フォルダ「%1」を読み込めません"};
inline constexpr Message kCannotSetMode{"「%1」のアクセス権を設定できません"};
inline constexpr Message kCannotSetTime{"「%1」の更新日時を設定できません"};
inline constexpr Message kSourceShrank{"コピーの途中で「%1」が短くなりました"};
inline constexpr Message kNotRegularFile{"「%1」は通常のファイルではありません"};
inline constexpr Message kCopyStopped{"「%1」へのコピーを中止しました"};
inline constexpr Message kCannotFlush{"フォルダ「%1」へのコピーをディスクに書き出せません"};
inline constexpr Message kPathHoldsNul{"文字 U+0000 を含むパスは使えません"};
inline constexpr Message kNoFolderGiven{"フォルダが指定されていません"};
inline constexpr Message kVolumeNotReady{"ボリューム「%1」の準備ができていません"};
inline constexpr Message kCannotWriteOut{"「%1」をディスクに書き出せません"};
inline constexpr Message kCannotReadBack{"「%1」をディスクから読み返せません"};
inline constexpr Message kCannotHash{"「%1」の内容を照合できません"};
inline constexpr Message kCannotReadNameLimit{"フォルダ「%1」の名前の長さの上限を調べられません"};
inline constexpr Message kCannotRemove{"「%1」を削除できません"};
inline constexpr Message kNotAFolder{"「%1」はフォルダではありません"};
inline constexpr Message kNoRunLogFolder{"実行の記録を置くフォルダがありません (%1)"};
inline constexpr Message kRunLogNotOwn{"実行の記録「%1」は自分のものではないため、使いません"};
inline constexpr Message kRunLogFolderShared{"実行の記録のフォルダ「%1」は他のユーザーも書き込めるため、使いません"};
inline constexpr Message kRunLogInUse{"実行の記録「%1」は、実行中か元に戻している途中です"};

// A file of the program's own, named by its kind ("%1", such as kSettingsFile) and its path.
inline constexpr Message kSettingsFile{"設定ファイル"};
inline constexpr Message kRunLog{"実行の記録"};
inline constexpr Message kCannotOpenNamed{"%1「%2」を開けません"};
inline constexpr Message kCannotReadNamed{"%1「%2」を読み込めません"};
inline constexpr Message kCannotWriteNamed{"%1「%2」に書き込めません"};
inline constexpr Message kCannotReplaceNamed{"%1「%2」を置き換えられません"};
inline constexpr Message kNamedIsFolder{"%1「%2」はフォルダです"};
inline constexpr Message kNamedNotRegular{"%1「%2」は通常のファイルではありません"};
inline constexpr Message kCannotSyncFolderOfNamed{"%1「%2」のフォルダをディスクに書き出せません"};
inline constexpr Message kCannotCreateTempIn{"フォルダ「%1」に一時ファイルを作成できません"};
inline constexpr Message kCannotCreateSettingsFolder{"設定ファイル「%1」のフォルダを作成できません"};
inline constexpr Message kBadSectionName{"設定ファイルに書けないセクション名です: %1"};
inline constexpr Message kBadKeyName{"設定ファイルに書けないキー名です: %1"};
inline constexpr Message kValueHoldsLineBreak{"設定ファイルの値に改行が含まれています"};
inline constexpr Message kCannotDecodeCp932{"シフト JIS（コードページ 932）を変換できません"};
inline constexpr Message kNamedTooLarge{"%1「%2」は %3 バイトあり、大きすぎます"};
inline constexpr Message kCannotWriteNamedInPlace{"%1「%2」をその場で書き換えられません"};
inline constexpr Message kSettingsFileTooLarge{
    "設定ファイル「%1」は %2 バイトあり、上限の %3 MiB を超えるため読み込みません。"
    "設定は空のまま始まり、終了時にもこのファイルには書き込みません"};
inline constexpr Message kSettingsDocumentTooLarge{"設定ファイルが大きすぎます"};

// The process.
inline constexpr Message kCannotWatchSignals{"終了の合図（シグナル）を受け取る準備ができません"};

// The program's own slips, which no user action should reach.
inline constexpr Message kSlotOutOfRange{"履歴の番号が範囲外です"};
inline constexpr Message kPairOutOfRange{"置換表の組の番号が範囲外です"};
inline constexpr Message kOutOfMemory{"メモリが不足しています"};
inline constexpr Message kUnknownFailure{"原因不明のエラーが発生しました"};

}  // namespace msg
}  // namespace sorvel
