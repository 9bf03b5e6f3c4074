#include "ui/app_context.h"

#include <QCoreApplication>
#include <QFont>
#include <functional>

#include "core/failure.h"
#include "core/settings.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "platform/qt/app_info.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/settings_location.h"
#include "ui/main_window.h"

namespace sorvel::ui {
namespace {

void ProcessEvents() { QCoreApplication::processEvents(); }

// The settings file, whose place is asked for at every load and save.
class IniFileStore final : public SettingsStore {
 public:
  explicit IniFileStore(std::function<QString()> path) : path_(std::move(path)) {}

  void Load(ProgramState& state, const YieldFn& yield) override {
    const platform::IniFile ini = platform::IniFile::Load(platform::LocalPath(path_()));
    sorvel::LoadIni(state, ini, yield);
  }

  void Save(const ProgramState& state, const YieldFn& yield) override {
    const QString path = path_();
    platform::MakeSettingsFolder(path);
    // The file is read again so that what it holds beyond the program's keys is kept as it is now.
    platform::SaveSettingsFile(state, platform::LocalPath(path), yield);
  }

 private:
  std::function<QString()> path_;
};

}  // namespace

AppContext::AppContext() : AppContext(AppOptions{}) {}

AppContext::AppContext(const AppOptions& options)
    : options_(options),
      shell_(options.shell ? options.shell : std::make_shared<platform::Shell>()),
      file_system_(options.file_system ? options.file_system
                                       : std::make_shared<platform::PosixFileSystem>()),
      errors_(options.help_path.isEmpty() ? platform::HelpFilePath() : options.help_path, *shell_),
      settings_path_(options.settings_path) {}

AppContext::~AppContext() = default;

bool AppContext::AnotherInstanceRuns() {
  if (!options_.single_instance) return false;
  if (!instance_) instance_ = std::make_unique<platform::SingleInstance>();
  return instance_->AnotherInstanceRuns();
}

std::u16string AppContext::HelpFilePath() {
  const QString path = options_.help_path.isEmpty() ? platform::HelpFilePath() : options_.help_path;
  errors_.SetHelpPath(path);
  return platform::FromQ(path);
}

void AppContext::LoadIni(ProgramState& state) {
  Trap(Reporter(), u"Sorvel.LoadIni", [&] { settings_store().Load(state, ProcessEvents); });
}

void AppContext::SaveIni(const ProgramState& state) {
  Trap(Reporter(), u"Sorvel.SaveIni", [&] { settings_store().Save(state, ProcessEvents); });
}

void AppContext::SetSettingsPath(const QString& path) { settings_path_ = path; }

QString AppContext::SettingsPath() const {
  return settings_path_.isEmpty() ? platform::SettingsFilePath() : settings_path_;
}

SettingsStore& AppContext::settings_store() {
  if (!store_) store_ = std::make_unique<IniFileStore>([this] { return SettingsPath(); });
  return *store_;
}

void AppContext::ShowMainWindow(ProgramState& state) {
  const WindowServices services{.reporter = errors_,
                                .shell = *shell_,
                                .file_system = *file_system_,
                                .settings = settings_store()};
  window_ = std::make_unique<MainWindow>(state, services);
  errors_.SetParent(window_.get());
  window_->show();
}

void InstallFontSubstitutions() {
  QFont::insertSubstitution(QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"));
  QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
}

}  // namespace sorvel::ui
