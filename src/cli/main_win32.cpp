// sorvel-copy: Sorvel's copy run from the command line, without a window.
#include <windows.h>
#include <shellapi.h>

#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

#include "cli/cli_main.h"
#include "core/utf.h"

namespace {

// The length of the UTF-8 text's longest prefix that ends with a whole character.
std::size_t WholeCharacters(const std::string& text) {
  std::size_t end = text.size();
  std::size_t back = 0;
  while (back < 4 && back < end && (static_cast<unsigned char>(text[end - 1 - back]) & 0xC0) == 0x80) ++back;
  if (back == end) return end;
  const auto lead = static_cast<unsigned char>(text[end - 1 - back]);
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return back + 1 < length ? end - 1 - back : end;
}

// The program writes UTF-8: a console is given it as UTF-16 (WriteConsoleW), whatever its code
// page; a file or a pipe takes the UTF-8 bytes.
class ConsoleOut : public std::streambuf {
 public:
  explicit ConsoleOut(DWORD which) : handle_(::GetStdHandle(which)) {
    DWORD mode = 0;
    console_ = ::GetConsoleMode(handle_, &mode) != 0;
    // The progress line rewrites itself with the terminal's escapes.
    if (console_) ::SetConsoleMode(handle_, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  }
  ~ConsoleOut() override { sync(); }

 protected:
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) pending_.push_back(traits_type::to_char_type(c));
    if (pending_.size() >= 4096) Write(false);
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    pending_.append(s, static_cast<std::size_t>(n));
    if (pending_.size() >= 4096) Write(false);
    return n;
  }
  int sync() override {
    Write(true);
    return 0;
  }

 private:
  void Write(bool all) {
    const std::size_t whole = all ? pending_.size() : WholeCharacters(pending_);
    if (whole == 0) return;
    DWORD done = 0;
    if (console_) {
      const std::u16string wide = sorvel::FromUtf8(std::string_view(pending_).substr(0, whole));
      ::WriteConsoleW(handle_, wide.data(), static_cast<DWORD>(wide.size()), &done, nullptr);
    } else {
      ::WriteFile(handle_, pending_.data(), static_cast<DWORD>(whole), &done, nullptr);
    }
    pending_.erase(0, whole);
  }

  HANDLE handle_;
  bool console_ = false;
  std::string pending_;
};

// A console is read as UTF-16 (ReadConsoleW) and handed on as UTF-8; a file or a pipe as its bytes.
class ConsoleIn : public std::streambuf {
 public:
  ConsoleIn() : handle_(::GetStdHandle(STD_INPUT_HANDLE)) {
    DWORD mode = 0;
    console_ = ::GetConsoleMode(handle_, &mode) != 0;
  }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    DWORD got = 0;
    if (console_) {
      wchar_t wide[1024];
      if (!::ReadConsoleW(handle_, wide, 1024, &got, nullptr) || got == 0) return traits_type::eof();
      buffer_ = sorvel::ToUtf8(std::u16string(wide, wide + got));
    } else {
      buffer_.resize(4096);
      if (!::ReadFile(handle_, buffer_.data(), static_cast<DWORD>(buffer_.size()), &got, nullptr) || got == 0) {
        return traits_type::eof();
      }
      buffer_.resize(got);
    }
    setg(buffer_.data(), buffer_.data(), buffer_.data() + buffer_.size());
    return traits_type::to_int_type(*gptr());
  }

 private:
  HANDLE handle_;
  bool console_ = false;
  std::string buffer_;
};

}  // namespace

int main() {
  // The words as the user typed them, whatever the ANSI code page: UTF-16 from the system, UTF-8 on.
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> words;
  for (int i = 0; i < count; ++i) {
    words.push_back(sorvel::ToUtf8(std::u16string(wide[i], wide[i] + std::char_traits<wchar_t>::length(wide[i]))));
  }
  ::LocalFree(wide);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  ConsoleOut out(STD_OUTPUT_HANDLE);
  ConsoleOut err(STD_ERROR_HANDLE);
  ConsoleIn in;
  std::ostream out_stream(&out);
  std::ostream err_stream(&err);
  std::istream in_stream(&in);
  const int code = sorvel::cli::RunCommandLine(count, argv.data(), in_stream, out_stream, err_stream);
  out_stream.flush();
  err_stream.flush();
  return code;
}
