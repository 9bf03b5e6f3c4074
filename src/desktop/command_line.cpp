/*
 * Turns the argument list into a CommandLine for the caller to act on; nothing here prints or
 * exits. The outcomes are tested in a fixed order, each returning at once: a parse error, then
 * help, then version, and only then the paths. Whether a path exists is not checked.
 */
#include "desktop/command_line.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include "core/display_width.h"
#include "desktop/app_info.h"

namespace sorvel::platform {
namespace {

constexpr char16_t kDescription[] =
    u"コピー元フォルダの名前を付けてファイルをコピーします。\n"
    u"ファイルを渡すと、ドロップしたときと同じく、そのファイルを一覧で選びます。\n"
    u"最初にフォルダを渡すと、そのフォルダを開きます。";
constexpr char16_t kHelpText[] = u"使い方を表示して終了します。";
constexpr char16_t kVersionText[] = u"版数を表示して終了します。";
constexpr char16_t kPathName[] = u"パス";
constexpr char16_t kPathText[] = u"選ぶファイル、または開くフォルダ。";

// The help in Japanese throughout, its columns aligned by the width the terminal gives them.
QString HelpText(const QString& program) {
  // The path row must stay last, since the split below takes the last row as the arguments'
  // section.
  const std::u16string rows = AlignedRows({{u"-h, --help", kHelpText},
                                           {u"-v, --version", kVersionText},
                                           {kPathName, kPathText}});
  const QString aligned = QString::fromStdU16String(rows);
  // Searching from -2 passes over a newline that ends the text, so this finds the one before the
  // last row; + 1 gives that row's start.
  const qsizetype argument = aligned.lastIndexOf(QStringLiteral("\n"), -2) + 1;
  return QStringLiteral("使い方: %1 [オプション] [パス...]\n").arg(program) + QString::fromStdU16String(kDescription) +
         QStringLiteral("\n\nオプション:\n") + aligned.left(argument) + QStringLiteral("\n引数:\n") +
         aligned.mid(argument);
}

}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString::fromStdU16String(kHelpText));
  const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                   QString::fromStdU16String(kVersionText));
  parser.addOption(help);
  parser.addOption(version);

  CommandLine result;
  const QString program = arguments.value(0, QStringLiteral("sorvel"));
  // parse() only reports an error, where process() would end the program itself. "--help --bogus"
  // therefore gives kFail, not the help.
  if (!parser.parse(arguments)) {
    result.action = CommandLine::Action::kFail;
    result.text = QFileInfo(program).fileName() + QStringLiteral(": ") + parser.errorText() +
                  QStringLiteral(" (--help で使い方を表示します)\n");
    return result;
  }
  if (parser.isSet(help)) {
    result.action = CommandLine::Action::kPrint;
    result.text = HelpText(program);
    return result;
  }
  if (parser.isSet(version)) {
    const AppInfo info = ApplicationInfo();
    result.action = CommandLine::Action::kPrint;
    result.text = QStringLiteral("%1 %2.%3.%4\n")
                      .arg(info.product_name)
                      .arg(info.major)
                      .arg(info.minor)
                      .arg(info.revision);
    return result;
  }
  const QDir here = QDir::current();
  for (const QString& path : parser.positionalArguments()) {
    // An empty argument names nothing; it must not turn into the current folder.
    if (path.isEmpty()) continue;
    // absoluteFilePath keeps ".." parts, and cleanPath folds them as text: "../a.txt" in
    // /home/u/work becomes /home/u/a.txt. An absolute path ignores the current folder.
    result.paths << QDir::cleanPath(here.absoluteFilePath(path));
  }
  return result;
}

}  // namespace sorvel::platform
