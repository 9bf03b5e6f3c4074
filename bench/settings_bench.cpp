// Times LoadIni and SaveIni on a full settings file against a plain read and write of the same
// bytes, measured in the same run. Usage: settings_bench [rounds]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/program_state.h"
#include "core/settings.h"
#include "core/utf.h"
#include "settings/ini_file.h"

namespace {

using sorvel::platform::IniFile;

// Fills 5 single values, 32 slots in each of four lists and in the pairs of va_ary_FileChg, and
// 256 folders: 5 + 32 * 6 + 256 = 453 strings, the number of keys named in the printed table.
sorvel::ProgramState FullState() {
  sorvel::ProgramState s;
  sorvel::InitValues(s);
  // Appends the index to the text, so that the entries of a list differ from one another.
  const auto n = [](const char16_t* p, int i) { return p + sorvel::DecimalText(i); };
  s.va_str_Path = u"/home/user/写真/2024年/旅行";
  s.va_str_DirSep = u"-";
  s.va_str_AddHead = u"頭";
  s.va_str_AddFoot = u"尾";
  s.va_str_DirTo = u"/mnt/backup/出力";
  for (int i = 1; i <= 32; ++i) {
    s.va_ary_DirSep(i) = n(u"区切り", i);
    s.va_ary_AddHead(i) = n(u"前付加", i);
    s.va_ary_AddFoot(i) = n(u"後付加", i);
    s.va_ary_FilePattern(i) = n(u"*.拡張子", i);
    s.va_ary_FileChg(i) = {n(u"置換前の文字列", i), n(u"置換後の文字列", i)};
  }
  for (int i = 1; i <= 256; ++i) s.va_ary_DirTo(i) = n(u"/home/user/出力先/フォルダ/", i);
  return s;
}

// Reads in a loop into a buffer that starts at 64 KiB, and cuts it to the bytes really read at the
// end.
std::string PlainRead(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  std::string bytes(1 << 16, '\0');
  std::size_t used = 0;
  for (ssize_t n; (n = ::read(fd, bytes.data() + used, bytes.size() - used)) > 0;) {
    used += static_cast<std::size_t>(n);
    // The buffer must grow as soon as it is full: a read of zero bytes returns 0 and would look
    // like the end of the file. A 100,000-byte file fills 65,536 bytes, then goes on in a buffer
    // of 131,072.
    if (used == bytes.size()) bytes.resize(bytes.size() * 2);
  }
  ::close(fd);
  bytes.resize(used);
  return bytes;
}

// Replaces the file's content in place. A short write or a failed fsync aborts the program, so no
// time is reported for a write that was not completed.
void PlainWrite(const std::string& path, const std::string& bytes, bool sync) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
  if (sync && ::fsync(fd) != 0) std::abort();
  ::close(fd);
}

// Median time of one call, in microseconds.
double Median(int rounds, const std::function<void()>& f) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(times.begin(), times.end());
  // For 200 rounds this is index 100, the upper of the two middle times.
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  std::string folder = (std::filesystem::temp_directory_path() / "sorvel-bench-XXXXXX").string();
  // mkdtemp replaces the X characters inside the string itself, so the paths below must be built
  // after this call.
  if (!::mkdtemp(folder.data())) return 1;
  const std::string path = folder + "/Sorvel.ini";
  const std::string plain = folder + "/plain.ini";
  const sorvel::ProgramState full = FullState();
  {
    // Writes the full file once before any timing, since the load and save rounds below both begin
    // by loading it.
    IniFile ini;
    sorvel::SaveIni(full, ini, {});
    ini.Save(path);
  }
  const std::string bytes = PlainRead(path);

  // Collects a size from each read and load, so that their results are used; it also decides the
  // exit status.
  std::size_t sink = 0;
  const double read_us = Median(rounds, [&] { sink += PlainRead(path).size(); });
  const double load_us = Median(rounds, [&] {
    sorvel::ProgramState s;
    sorvel::LoadIni(s, IniFile::Load(path), {});
    sink += s.va_ary_DirTo(256).size();
  });
  const double write_us = Median(rounds, [&] { PlainWrite(plain, bytes, false); });
  const double write_sync_us = Median(rounds, [&] { PlainWrite(plain, bytes, true); });
  const double save_us = Median(rounds, [&] {
    // The load is part of the measured save: each round reads the file, sets the values again and
    // writes it back to the same path.
    IniFile ini = IniFile::Load(path);
    sorvel::SaveIni(full, ini, {});
    ini.Save(path);
  });

  std::printf("settings file: %zu bytes, %d rounds, median per call\n", bytes.size(), rounds);
  std::printf("%-34s %10.1f us\n", "plain read", read_us);
  std::printf("%-34s %10.1f us  (%.1fx plain read)\n", "LoadIni (read, parse, 453 keys)", load_us,
              load_us / read_us);
  std::printf("%-34s %10.1f us\n", "plain write", write_us);
  std::printf("%-34s %10.1f us\n", "plain write + fsync", write_sync_us);
  std::printf("%-34s %10.1f us  (%.1fx plain write, %.2fx plain write + fsync)\n",
              "SaveIni (read, edit, atomic save)", save_us, save_us / write_us, save_us / write_sync_us);
  std::filesystem::remove_all(folder);
  return sink == 0 ? 1 : 0;
}
