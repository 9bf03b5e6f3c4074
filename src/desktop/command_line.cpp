#include "desktop/command_line.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include "desktop/app_info.h"

namespace sorvel::platform {

CommandLine ParseCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "コピー元フォルダの名前を付けてファイルをコピーします。\n"
      "ファイルを渡すと、ドロップしたときと同じく、そのファイルを一覧で選びます。\n"
      "最初にフォルダを渡すと、そのフォルダを開きます。"));
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("使い方を表示して終了します。"));
  const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                   QStringLiteral("版数を表示して終了します。"));
  parser.addOption(help);
  parser.addOption(version);
  parser.addPositionalArgument(QStringLiteral("パス"),
                               QStringLiteral("選ぶファイル、または開くフォルダ。"),
                               QStringLiteral("[パス...]"));

  CommandLine result;
  const QString program = arguments.value(0, QStringLiteral("sorvel"));
  if (!parser.parse(arguments)) {
    result.action = CommandLine::Action::kFail;
    result.text = QFileInfo(program).fileName() + QStringLiteral(": ") + parser.errorText() +
                  QStringLiteral(" (--help で使い方を表示します)\n");
    return result;
  }
  if (parser.isSet(help)) {
    result.action = CommandLine::Action::kPrint;
    // Without an application object the parser cannot know the program's name.
    result.text = parser.helpText().replace(QStringLiteral("<executable_name>"), program);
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
    result.paths << QDir::cleanPath(here.absoluteFilePath(path));
  }
  return result;
}

}  // namespace sorvel::platform
