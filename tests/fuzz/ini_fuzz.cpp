// libFuzzer target for the settings file parser and the settings procedures on top of it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/program_state.h"
#include "core/settings.h"
#include "core/utf.h"
#include "settings/ini_file.h"

namespace {

using sorvel::Profile;
using sorvel::ProgramState;

// What a save can keep of a state: texts the file cannot hold on one line are left out.
void DropUnstorable(std::u16string& text) {
  if (!Profile::Storable(text)) text.clear();
}

template <class List>
void DropUnstorable(List& list) {
  for (std::u16string& t : list.Span()) DropUnstorable(t);
}

ProgramState Storable(ProgramState s) {
  DropUnstorable(s.va_str_Path);
  DropUnstorable(s.va_str_DirSep);
  DropUnstorable(s.va_str_AddHead);
  DropUnstorable(s.va_str_AddFoot);
  DropUnstorable(s.va_str_DirTo);
  DropUnstorable(s.va_ary_DirSep);
  DropUnstorable(s.va_ary_AddHead);
  DropUnstorable(s.va_ary_AddFoot);
  DropUnstorable(s.va_ary_FilePattern);
  DropUnstorable(s.va_ary_DirTo);
  for (int r = 1; r <= sorvel::FileChgTable::kPairs; ++r) {
    DropUnstorable(s.va_ary_FileChg(r).before);
    DropUnstorable(s.va_ary_FileChg(r).after);
  }
  return s;
}

bool SameSettings(const ProgramState& a, const ProgramState& b) {
  return a.va_str_Path == b.va_str_Path && a.va_str_DirSep == b.va_str_DirSep &&
         a.va_str_AddHead == b.va_str_AddHead && a.va_str_AddFoot == b.va_str_AddFoot &&
         a.va_str_DirTo == b.va_str_DirTo && a.va_ary_DirSep == b.va_ary_DirSep &&
         a.va_ary_AddHead == b.va_ary_AddHead && a.va_ary_AddFoot == b.va_ary_AddFoot &&
         a.va_ary_FilePattern == b.va_ary_FilePattern && a.va_ary_DirTo == b.va_ary_DirTo &&
         a.va_ary_FileChg == b.va_ary_FileChg;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  sorvel::platform::IniFile doc = sorvel::platform::IniFile::Parse(bytes);

  // A document that was not changed writes back byte for byte, whatever it holds.
  if (doc.Serialize() != bytes) std::abort();

  // Start and close of the program on this file: what was read is what the next start reads.
  ProgramState state;
  sorvel::LoadIni(state, doc, {});
  sorvel::SaveIni(state, doc, {});
  const std::string saved = doc.Serialize();
  ProgramState reloaded;
  sorvel::LoadIni(reloaded, sorvel::platform::IniFile::Parse(saved), {});
  if (!SameSettings(Storable(state), reloaded)) std::abort();
  return 0;
}
