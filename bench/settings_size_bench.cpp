// Start-up and close on large settings files: the store's Load and Save of files of a few shapes
// and sizes, each in a child process whose peak memory is taken, against a plain read of the
// same file in the same run. Usage: settings_size_bench [folder]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "core/program_state.h"
#include "settings/ini_settings_store.h"

namespace {

struct Shape {
  const char* name;
  std::string (*line)(std::size_t i);
};

// Peak memory in KiB and wall time in ms of `f` run in a child process.
std::pair<long, double> InChild(const std::function<void()>& f) {
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    f();
    std::_Exit(0);
  }
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
  return {usage.ru_maxrss, ms};
}

void PlainRead(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) std::abort();
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path folder = argc > 1 ? argv[1] : std::filesystem::temp_directory_path();
  const std::string path = (folder / "sorvel-size-bench.ini").string();
  const Shape shapes[] = {
      {"keys of 30 bytes", [](std::size_t i) {
         return i % 100 == 0 ? "[Junk" + std::to_string(i) + "]\r\n" : "Key" + std::to_string(i % 100) + "=some junk value\r\n";
       }},
      {"blank lines", [](std::size_t) { return std::string("\n"); }},
      {"keys of 4 bytes", [](std::size_t i) { return i == 0 ? std::string("[DirTo]\n") : std::string("k=v\n"); }},
      {"sections of 4 bytes", [](std::size_t) { return std::string("[a]\n"); }},
  };
  const std::size_t sizes[] = {std::size_t{1} << 20, std::size_t{64} << 20};
  const auto [base_kb, base_ms] = InChild([] {});
  std::printf("%-22s %8s %10s %10s %10s %12s\n", "file", "MiB", "read ms", "store ms", "ratio",
              "memory/size");
  for (const Shape& shape : shapes) {
    for (std::size_t size : sizes) {
      {
        std::string bytes;
        bytes.reserve(size + 64);
        for (std::size_t i = 0; bytes.size() < size; ++i) bytes += shape.line(i);
        bytes.resize(size);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
      }
      const auto [read_kb, read_ms] = InChild([&] { PlainRead(path); });
      const auto [store_kb, store_ms] = InChild([&] {
        sorvel::platform::IniSettingsStore store(path);
        sorvel::ProgramState state;
        store.Load(state, {});
        store.Save(state, {});
      });
      static_cast<void>(read_kb);
      std::printf("%-22s %8.0f %10.1f %10.1f %9.1fx %11.1fx\n", shape.name,
                  static_cast<double>(size) / (1 << 20), read_ms - base_ms, store_ms - base_ms,
                  (store_ms - base_ms) / (read_ms - base_ms),
                  static_cast<double>(store_kb - base_kb) * 1024 / static_cast<double>(size));
    }
  }
  std::filesystem::remove(path);
  return 0;
}
