#pragma once

#include <string>
#include <string_view>

namespace sorvel {

/// A description the program writes itself into a failure, in UTF-8. "%1" marks where the
/// path it names goes; the system's own error text follows it in the error report.
struct Message {
  const char* text;
  operator std::string() const { return text; }
};

/// The message with the path put where it names it.
inline std::string operator+(Message message, std::string_view path) {
  std::string text(message.text);
  if (const std::size_t at = text.find("%1"); at != std::string::npos) text.replace(at, 2, path);
  return text;
}

namespace msg {

// Files and folders.
inline constexpr Message kCannotLookUp{"「%1」を調べられません"};
inline constexpr Message kCannotOpen{"「%1」を開けません"};
inline constexpr Message kCannotRead{"「%1」を読み込めません"};
inline constexpr Message kCannotWrite{"「%1」に書き込めません"};
inline constexpr Message kCannotCreate{"「%1」を作成できません"};
inline constexpr Message kCannotCreateFileIn{"フォルダ「%1」にファイルを作成できません"};
inline constexpr Message kNoFreeTempName{"フォルダ「%1」に一時ファイルの空き名がありません"};
inline constexpr Message kCannotCreateFolder{"フォルダ「%1」を作成できません"};
inline constexpr Message kCannotOpenFolder{"フォルダ「%1」を開けません"};
inline constexpr Message kCannotReadFolder{"フォルダ「%1」を読み込めません"};
inline constexpr Message kCannotSetMode{"「%1」のアクセス権を設定できません"};
inline constexpr Message kCannotSetTime{"「%1」の更新日時を設定できません"};
inline constexpr Message kSourceShrank{"コピーの途中で「%1」が短くなりました"};
inline constexpr Message kNotRegularFile{"「%1」は通常のファイルではありません"};
inline constexpr Message kPathHoldsNul{"文字 U+0000 を含むパスは使えません"};
inline constexpr Message kNoFolderGiven{"フォルダが指定されていません"};
inline constexpr Message kVolumeNotReady{"ボリューム「%1」の準備ができていません"};

// The settings file.
inline constexpr Message kCannotOpenSettings{"設定ファイル「%1」を開けません"};
inline constexpr Message kCannotReadSettings{"設定ファイル「%1」を読み込めません"};
inline constexpr Message kCannotWriteSettings{"設定ファイル「%1」に書き込めません"};
inline constexpr Message kCannotReplaceSettings{"設定ファイル「%1」を置き換えられません"};
inline constexpr Message kSettingsIsFolder{"設定ファイル「%1」はフォルダです"};
inline constexpr Message kSettingsNotRegular{"設定ファイル「%1」は通常のファイルではありません"};
inline constexpr Message kCannotCreateTempIn{"フォルダ「%1」に一時ファイルを作成できません"};
inline constexpr Message kCannotSyncSettingsFolder{"設定ファイルのフォルダ「%1」をディスクに書き出せません"};
inline constexpr Message kCannotCreateSettingsFolder{"設定ファイル「%1」のフォルダを作成できません"};
inline constexpr Message kBadSectionName{"設定ファイルに書けないセクション名です: %1"};
inline constexpr Message kBadKeyName{"設定ファイルに書けないキー名です: %1"};
inline constexpr Message kValueHoldsLineBreak{"設定ファイルの値に改行が含まれています"};
inline constexpr Message kCannotDecodeCp932{"シフト JIS（コードページ 932）を変換できません"};

// The program's own slips, which no user action should reach.
inline constexpr Message kSlotOutOfRange{"履歴の番号が範囲外です"};
inline constexpr Message kPairOutOfRange{"置換表の組の番号が範囲外です"};
inline constexpr Message kOutOfMemory{"メモリが不足しています"};
inline constexpr Message kUnknownFailure{"原因不明のエラーが発生しました"};

}  // namespace msg
}  // namespace sorvel
