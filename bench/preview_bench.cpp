// Name preview of many selected files against the run's own name search over the same tree.
// Usage: preview_bench [FILES] [ROUNDS]   (defaults 100000 and 5; run on the offscreen platform)
// Makes a source folder of FILES empty files and a destination where every tenth plain name is
// taken, then times in rotated order, ROUNDS times each:
//   run:     the copy run with a file system that copies nothing, so that only its checks and its
//            name search remain (the reference);
//   preview: frm_Preview opened on the same selection until its whole list is planned, and its
//            first part (the first screenful), planned before the window shows.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "copying/posix_file_system.h"
#include "core/program_state.h"
#include "core/utf.h"
#include "engine/copy_run.h"
#include "engine/run_events.h"
#include "support/quiet_copy_host.h"
#include "ui/preview_window.h"

namespace {

using namespace sorvel;

// Every check of the real file system, and no copy.
class NoCopyFileSystem : public platform::PosixFileSystem {
 public:
  CopyResult CopyNewFile(const std::u16string&, const std::u16string&, const CopyProgressFn&) override {
    return CopyResult::kCopied;
  }
  // Nothing is copied ahead either: the reference is the run's checks and name search alone.
  void PlanCopies(const std::vector<std::u16string>&, const std::u16string&) override {}
};

// A caller that watches nothing and gives the question the default answer, Cancel.
class SilentHost : public RunEvents, public RunQuestions {};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int files = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
  QTemporaryDir dir;
  const std::string src = dir.filePath(QStringLiteral("src")).toStdString();
  const std::string dst = dir.filePath(QStringLiteral("dst")).toStdString();
  QDir().mkpath(QString::fromStdString(src));
  QDir().mkpath(QString::fromStdString(dst));
  CopyRequest request;
  request.source_folder = FromUtf8(src);
  request.destination = FromUtf8(dst);
  request.add_dir_str = u"home-u-Photos_";
  request.files = {u""};
  for (int i = 0; i < files; ++i) {
    const std::string name = "IMG_" + std::to_string(i) + ".jpg";
    std::ofstream(src + "/" + name);
    if (i % 10 == 0) std::ofstream(dst + "/home-u-Photos_" + name);
    request.files.push_back(FromUtf8(name));
  }

  NoCopyFileSystem fs;
  QWidget main_window;
  main_window.resize(800, 600);
  std::vector<double> run_ms, preview_ms, first_ms, plan_ms;
  for (int round = 0; round < rounds * 2; ++round) {
    const bool preview_now = (round % 2 == 0) == (round / 2 % 2 == 0);
    QElapsedTimer timer;
    if (!preview_now) {
      SilentHost host;
      std::int16_t stop = kFalse;
      timer.start();
      CopyRun(request, stop, host, host, fs);
      run_ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
      timer.start();
      const std::vector<FilePlan> plans = PlanCopyRun(request, fs);
      plan_ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
      continue;
    }
    ui::PreviewWindow preview(fs, [&] { return request; }, &main_window);
    timer.start();
    preview.ShowBeside();
    first_ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    while (preview.planning()) QCoreApplication::processEvents();
    preview_ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    if (preview.model().plans().size() != static_cast<std::size_t>(files)) {
      std::fprintf(stderr, "the preview planned %zu names, not %d\n", preview.model().plans().size(), files);
      return 1;
    }
  }
  const double run = Median(run_ms);
  const double whole = Median(preview_ms);
  std::printf("files: %d, rounds: %d each, order rotated\n", files, rounds);
  std::printf("run's name search (reference): %.1f ms\n", run);
  std::printf("preview, whole list:           %.1f ms  (%.2f x run)\n", whole, whole / run);
  std::printf("preview, first screenful:      %.1f ms\n", Median(first_ms));
  std::printf("planning alone, no window:     %.1f ms  (%.2f x run)\n", Median(plan_ms), Median(plan_ms) / run);
  return 0;
}
