#!/usr/bin/env bash
# Builds the settings-parser fuzz target with clang (libFuzzer, ASan, UBSan) and runs it.
# The test suite runs it for 20 seconds. For a longer run, from the source folder:
#   bash tests/fuzz/run_ini_fuzz.sh 3600 /tmp/sorvel-ini-fuzz
# The second argument keeps the build and the grown corpus; crashes are written there as crash-*.
set -euo pipefail
seconds=${1:-20}
work=${2:-${TMPDIR:-/tmp}/sorvel-ini-fuzz}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
clang=${CLANGXX:-$(command -v clang++-14 || command -v clang++ || true)}
if [ -z "$clang" ]; then
  echo "SKIP: no clang++ to build the fuzz target (apt-get install clang-14 libclang-rt-14-dev)"
  exit 77
fi

sources=("$here/ini_fuzz.cpp" "$root/src/settings/ini_file.cpp" "$root/src/system/text_encoding.cpp"
         "$root/src/system/atomic_file.cpp" "$root/src/system/posix.cpp" "$root/src/system/path_posix.cpp"
         "$root/src/system/files.cpp" "$root/src/system/temp_name.cpp" "$root/src/system/read_to_end.cpp" "$root/src/core/settings.cpp"
         "$root/src/core/program_state.cpp" "$root/src/core/utf.cpp" "$root/src/core/failure.cpp")
includes=()
for library in core system settings; do includes+=(-I"$root/src/$library/include"); done
mkdir -p "$work/corpus"
bin="$work/ini_fuzz"
stale=0
[ -x "$bin" ] || stale=1
for f in "${sources[@]}" "$root"/src/{core,system,settings}/include/*/*.h "$root"/src/system/*.h; do
  [ "$f" -nt "$bin" ] && stale=1
done
if [ "$stale" -eq 1 ]; then
  if ! "$clang" -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
       "${includes[@]}" "${sources[@]}" -o "$bin.new" 2>"$work/build.log"; then
    if grep -q 'libclang_rt\.fuzzer\|cannot find -l\|unsupported option' "$work/build.log"; then
      echo "SKIP: clang cannot link libFuzzer here (apt-get install libclang-rt-14-dev)"
      cat "$work/build.log"
      exit 77
    fi
    cat "$work/build.log"
    exit 1
  fi
  mv "$bin.new" "$bin"
fi

cd "$work"
exec "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -dict="$here/ini.dict" -print_final_stats=1 "$work/corpus" "$here/seeds"
