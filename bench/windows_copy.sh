#!/usr/bin/env bash
# The Windows copy loop under wine against wine's own xcopy and copy, on B1 and B2: the Windows
# build's copy_bench.exe (the real copy run on the Win32 file operations, with and without its
# end-of-run flush), `xcopy /Q /Y` and `cmd /c copy /Y`, each into a fresh destination, in turns
# whose order rotates every round. Wine's speed says nothing of Windows' own: the ratio shows
# whether the loop is sound beside the system's copy on the same emulation.
# Usage: bench/windows_copy.sh [BUILD_DIR]   (default build-windows, configured with
# -DSORVEL_BUILD_BENCH=ON). Data in $SORVEL_BENCH_DIR (default /tmp/sorvel-bench),
# $SORVEL_BENCH_ROUNDS rounds (default 3), $SORVEL_BENCH_CASES (default "b1 b2"). Prints the
# median (min–max) in ms of each command and case, and its median ratio to xcopy's.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-windows}
bench=$(realpath "$build/bin/copy_bench.exe")
data=${SORVEL_BENCH_DIR:-/tmp/sorvel-bench}
rounds=${SORVEL_BENCH_ROUNDS:-3}
cases=${SORVEL_BENCH_CASES:-b1 b2}
mkdir -p "$data"
source bench/bench_data.sh
for case in $cases; do "make_$case"; done

# A prefix of the benchmark's own, its server started once so that no command waits for it.
export WINEPREFIX=${SORVEL_BENCH_WINEPREFIX:-$data/wine} WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
wineserver -p || true
trap 'wineserver -k 2>/dev/null || true' EXIT
wine wineboot >/dev/null 2>&1
# The data's folder as wine names it: Z: is the root of the file system.
win() { printf 'Z:%s' "${1//\//\\}"; }

names=(copy_bench copy_bench_no_flush xcopy copy)
run() {
  local which=$1 src dst
  src=$(win "$2")
  dst=$(win "$3")
  case $which in
    copy_bench) wine "$bench" "$src" "$dst" ;;
    copy_bench_no_flush) wine "$bench" --no-flush "$src" "$dst" ;;
    xcopy) wine xcopy /Q /Y "$src\\*" "$dst\\" ;;
    copy) wine cmd /c copy /Y "$src\\*" "$dst\\" ;;
  esac
}

out=$data/windows
rm -rf "$out"
mkdir -p "$out"
for case in $cases; do
  for round in $(seq 0 $((rounds - 1))); do
    for turn in 0 1 2 3; do
      k=$(((turn + round) % 4))
      rm -rf "$data/dst" && mkdir "$data/dst"
      # The sources stay in the page cache: read again whatever left it.
      fincore --noheadings --output RES,SIZE --bytes "$data/$case"/* |
        awk '$1 != $2 { exit 1 }' || cat "$data/$case"/* >/dev/null
      sync
      start=$(date +%s%N)
      run "${names[$k]}" "$data/$case" "$data/dst" >/dev/null 2>&1
      end=$(date +%s%N)
      count=$(find "$data/dst" -type f | wc -l)
      [ "$count" -eq "$(find "$data/$case" -type f | wc -l)" ] || { echo "${names[$k]} copied $count files" >&2; exit 1; }
      echo $(((end - start) / 1000000)) >>"$out/$case.${names[$k]}"
    done
  done
done
rm -rf "$data/dst"

median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
printf '| Case | Command | Median ms (min–max) | / xcopy |\n|---|---|---|---|\n'
for case in $cases; do
  reference=$(median "$out/$case.xcopy")
  for name in "${names[@]}"; do
    m=$(median "$out/$case.$name")
    low=$(sort -n "$out/$case.$name" | head -1)
    high=$(sort -n "$out/$case.$name" | tail -1)
    printf '| %s | %s | %s (%s–%s) | %.2f |\n' "$case" "$name" "$m" "$low" "$high" "$(echo "$m / $reference" | bc -l)"
  done
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
