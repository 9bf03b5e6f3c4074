#include "desktop/gui_start.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace sorvel::platform {

namespace {

constexpr const char* kNoDisplay =
    "Sorvel: ウィンドウを表示する画面がありません (DISPLAY も WAYLAND_DISPLAY もありません)。"
    "デスクトップから起動するか、xvfb-run などの仮想画面で起動してください。\n";
// Qt has said above why (a display that cannot be reached, a library missing).
constexpr const char* kNoWindowSystem =
    "Sorvel: ウィンドウシステムに接続できません。理由は上の Qt のメッセージにあります。\n";

// The platform plugin Qt will load: the -platform argument, else QT_QPA_PLATFORM.
std::string_view PlatformName(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-platform" || arg == "--platform") return argv[i + 1];
  }
  const char* env = std::getenv("QT_QPA_PLATFORM");
  return env != nullptr ? env : "";
}

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// A platform plugin that cannot start (a display named but not reached) is Qt's fatal error,
// which would abort; its reasons come before it as warnings and are kept.
void FatalEndsQuietly(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg) {
    std::fputs(kNoWindowSystem, stderr);
    std::fflush(stderr);
    std::_Exit(1);
  }
  std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

}  // namespace

bool DisplayMissing(int argc, char** argv) {
  // Only the X11 and Wayland plugins (Qt's default here) need a display server; offscreen,
  // minimal, VNC and the frame-buffer plugins do not.
  const std::string_view platform = PlatformName(argc, argv);
  const bool needs_server = platform.empty() || platform.find("xcb") != std::string_view::npos ||
                            platform.find("wayland") != std::string_view::npos;
  return needs_server && !IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY");
}

std::unique_ptr<QApplication> StartGuiApplication(int& argc, char** argv) {
  if (DisplayMissing(argc, argv)) {
    std::fputs(kNoDisplay, stderr);
    return nullptr;
  }
  qInstallMessageHandler(FatalEndsQuietly);
  auto app = std::make_unique<QApplication>(argc, argv);
  qInstallMessageHandler(nullptr);
  return app;
}

}  // namespace sorvel::platform
