/*
 * Builds the Japanese texts shown around a copy run: a missing or unset destination, a folder that
 * could not be created, and files left out for want of a usable name. The functions only compose
 * strings from their arguments and keep no state.
 */
#include "engine/run_messages.h"

#include <cstddef>
#include <vector>

#include "core/messages.h"
#include "core/utf.h"
#include "engine/copy_run.h"

namespace sorvel {
namespace {

// Names listed in the closing message about files that got no free name; the rest are counted.
constexpr std::size_t kMaxListedNames = 20;

// One paragraph of the closing message: why the files were not copied, then their names.
std::u16string NotCopiedText(const std::u16string& why, const std::vector<std::u16string>& names) {
  // The order is reason, fixed sentence, blank line, then the indented names.
  std::u16string text = why;
  text += kCrLf;
  text += u"  次のファイルはコピーされませんでした  ";
  text += kCrLf;
  text += kCrLf;
  for (std::size_t i = 0; i < names.size() && i < kMaxListedNames; ++i) {
    text += u"    " + names[i] + kCrLf;
  }
  if (names.size() > kMaxListedNames) {
    // With 23 names, 20 are listed and this line reports the other 3; the check above keeps the
    // subtraction from wrapping.
    text += u"    ほか " + DecimalText(static_cast<long long>(names.size() - kMaxListedNames)) +
            u" 件" + kCrLf;
  }
  return text;
}

}  // namespace

std::u16string NoDestinationText() { return u"  コピー先フォルダが指定されていません  "; }

std::u16string MissingDestinationText(const std::u16string& destination) {
  std::u16string text;
  for (const std::u16string& line : {std::u16string(u"  コピー先フォルダが存在しません  "),
                                     u"    [ " + destination + u" ]  ",
                                     std::u16string(),
                                     std::u16string(u"  フォルダを新たに作成しますか？  "),
                                     std::u16string(),
                                     std::u16string(u"    Yes : 作成する"),
                                     std::u16string(u"    No : コピー元にファイルをコピーする  "),
                                     std::u16string(u"    Cancel : やめる")}) {
    // The empty strings in the list become blank lines here.
    text += line + kCrLf;
  }
  return text;
}

std::u16string CreationFailedText() { return std::u16string(u"  フォルダの作成に失敗しました  ") + kCrLf; }

// Sorts the affected files into two groups so that each reason is given once. Files with other
// outcomes are ignored, and the text is empty when neither group has a name.
std::u16string NoNameText(const CopyRunResult& result) {
  std::vector<std::u16string> no_free_number;
  std::vector<std::u16string> too_long;
  for (const FileResult& file : result.files) {
    if (file.outcome == FileOutcome::kNoFreeNumber) no_free_number.push_back(file.name);
    if (file.outcome == FileOutcome::kNameTooLong) too_long.push_back(file.name);
  }
  std::u16string text;
  if (!no_free_number.empty()) {
    text += NotCopiedText(u"  空いている番号付きの名前 [001]～[999] がないため、", no_free_number);
  }
  if (!too_long.empty()) {
    // A blank line separates the paragraphs only when both are present.
    if (!text.empty()) text += kCrLf;
    text += NotCopiedText(u"  コピー先の名前がファイルシステムの許す長さを超えるため、", too_long);
  }
  return text;
}

}  // namespace sorvel
