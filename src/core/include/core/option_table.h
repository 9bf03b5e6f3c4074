#pragma once

#include <cstddef>
#include <iterator>
#include <type_traits>
#include <utility>

#include "core/program_state.h"
#include "core/settings.h"

namespace sorvel {

/// What an on/off key of the [Option] section means while the file does not hold it.
enum class SwitchDefault { kOff, kOn };

/// The menu whose item turns a switch on and off.
enum class SwitchMenu { kTool, kOption };

/// Where the state keeps a switch: an on/off member of one of its option groups.
struct SwitchMember {
  bool& (*of)(ProgramState& state);
  bool (*in)(const ProgramState& state);
  bool initial;  ///< the member's value in a group made without the settings file
};

/// The switch `Member` of the state's group `Group`, as in
/// `MemberOf<&ProgramState::options, &Options::verify>()`.
template <auto Group, auto Member>
consteval SwitchMember MemberOf() {
  using GroupType = std::remove_cvref_t<decltype(std::declval<ProgramState&>().*Group)>;
  return {[](ProgramState& state) -> bool& { return (state.*Group).*Member; },
          [](const ProgramState& state) { return (state.*Group).*Member; }, GroupType{}.*Member};
}

/// One on/off option beyond the design: where the state keeps it, its key in the [Option]
/// section, its value while the file lacks that key, and the checkable menu item that turns it
/// on and off.
struct OptionSwitch {
  SwitchMember member;
  const char16_t* key;
  SwitchDefault by_default;
  const char* object_name;  ///< the menu item's objectName
  const char16_t* caption;
  SwitchMenu menu;

  constexpr bool DefaultOn() const { return by_default == SwitchDefault::kOn; }
};

/// Every switch: the settings file reads and writes them in this order, and each menu lists its
/// own in this order. The captions carry their access keys in the way of Japanese programs.
inline constexpr OptionSwitch kOptionSwitches[] = {
    {MemberOf<&ProgramState::options, &Options::sub_folders>(), u"SubFolders", SwitchDefault::kOff,
     "mnu_Option_SubFolders", u"サブフォルダを含める(&F)", SwitchMenu::kOption},
    {MemberOf<&ProgramState::options, &Options::verify>(), u"Verify", SwitchDefault::kOff,
     "mnu_Option_Verify", u"コピー後に照合(&V)", SwitchMenu::kOption},
    {MemberOf<&ProgramState::options, &Options::skip_same>(), u"SkipSame", SwitchDefault::kOff,
     "mnu_Option_SkipSame", u"同じ内容ならコピーしない(&K)", SwitchMenu::kOption},
    {MemberOf<&ProgramState::options, &Options::file_progress>(), u"FileProgress", SwitchDefault::kOff,
     "mnu_Option_FileProgress", u"コピー中のファイルの進み具合を表示(&G)", SwitchMenu::kOption},
    {MemberOf<&ProgramState::options, &Options::notify>(), u"Notify", SwitchDefault::kOff, "mnu_Option_Notify",
     u"終了を通知する(&N)", SwitchMenu::kOption},
    {MemberOf<&ProgramState::run_record, &RunRecordOptions::summary>(), u"RunSummary", SwitchDefault::kOff,
     "mnu_Tool_Summary", u"実行の結果をステータスバーに表示(&S)", SwitchMenu::kTool},
    {MemberOf<&ProgramState::run_record, &RunRecordOptions::log>(), u"RunLog", SwitchDefault::kOn,
     "mnu_Tool_Log", u"実行を記録する (元に戻す用)(&L)", SwitchMenu::kTool},
};

inline constexpr std::size_t kOptionSwitchCount = std::size(kOptionSwitches);

/// Reads every switch: "1" is on and "0" off, anything else (a missing key included) gives its
/// default.
void LoadOptionSwitches(ProgramState& state, const Profile& profile);

/// Writes "1" for a switch that is on and "0" for one that is off; one at its default only where
/// the file holds its key already, so that a file whose switches were never changed keeps exactly
/// the keys it had.
void SaveOptionSwitches(const ProgramState& state, Profile& profile);

}  // namespace sorvel
