#include "core/program_state.h"

namespace sorvel {

void InitValues(ProgramState& state) {
  state.va_ary_FilePattern(0) = kAllFilesPattern;
  state.va_ary_Files.assign(1, std::u16string());
  state.va_str_NgChar = kNgChars;
}

}  // namespace sorvel
