#!/usr/bin/env bash
# Times the copy run (build/bin/copy_bench) against `cp SRC/* DST/` on the same data, same run.
# Usage: bench/copy_bench.sh [BUILD_DIR]   Data goes to $SORVEL_BENCH_DIR (default /tmp/sorvel-bench).
# Needs hyperfine and about 3 GiB free. Prints a Markdown table of medians with min and max.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bench=$(realpath "$build/bin/copy_bench")
data=${SORVEL_BENCH_DIR:-/tmp/sorvel-bench}
runs=${SORVEL_BENCH_RUNS:-15}
command -v hyperfine >/dev/null || { echo "hyperfine is not installed" >&2; exit 1; }
mkdir -p "$data"
results=$data/results
rm -rf "$results"
mkdir -p "$results"

make_data() {
  if [ ! -f "$data/b1/big.bin" ]; then
    mkdir -p "$data/b1"
    head -c 1073741824 /dev/urandom >"$data/b1/big.bin"
  fi
  if [ ! -d "$data/b2" ]; then
    mkdir -p "$data/b2.tmp"
    head -c $((10000 * 4096)) /dev/urandom | split -b 4096 -a 5 -d --additional-suffix=.dat - "$data/b2.tmp/f"
    mv "$data/b2.tmp" "$data/b2"
  fi
  if [ ! -d "$data/b3" ]; then
    mkdir -p "$data/b3.tmp" "$data/b3dst.tmp"
    head -c $((100 * 4096)) /dev/urandom | split -b 4096 -a 3 -d --additional-suffix=.dat - "$data/b3.tmp/f"
    # Every name is taken up to [500], so each copy lands on [501].
    (cd "$data/b3.tmp" && for f in *.dat; do
       echo "${f%.dat}.dat"
       for n in $(seq -w 1 500); do echo "${f%.dat}[$n].dat"; done
     done) | (cd "$data/b3dst.tmp" && xargs touch)
    mv "$data/b3dst.tmp" "$data/b3dst"
    mv "$data/b3.tmp" "$data/b3"
  fi
  mkdir -p "$data/empty"
  if [ ! -f "$data/b4/sparse.bin" ]; then
    mkdir -p "$data/b4"
    truncate -s 1G "$data/b4/sparse.bin"
    head -c 4096 /dev/urandom | dd of="$data/b4/sparse.bin" bs=4096 seek=131072 conv=notrunc status=none
  fi
}

# Cases of a few milliseconds vary by a millisecond from run to run: they get more runs.
short_runs=$((runs > 60 ? runs : 60))

# time_pair NAME SRC [RUNS]: hyperfine of cp and copy_bench into a fresh destination each run.
time_pair() {
  local name=$1 src=$2 dst=$data/dst
  hyperfine --style basic --runs "${3:-$runs}" --warmup 1 \
    --prepare "rm -rf '$dst' && mkdir '$dst' && sync" \
    --export-csv "$results/$name.csv" \
    -n cp "cp $src/* $dst/" \
    -n copy_bench "'$bench' '$src' '$dst'" >"$results/$name.log"
}

# Field of one command's row in a hyperfine CSV: command,mean,stddev,median,user,system,min,max.
field() { awk -F, -v cmd="$2" -v col="$3" '$1 == cmd { print $col }' "$results/$1.csv"; }
ms() { awk -v s="$1" 'BEGIN { printf "%.1f", s * 1000 }'; }
span() { echo "$(ms "$(field "$1" "$2" 4)") ($(ms "$(field "$1" "$2" 7)")–$(ms "$(field "$1" "$2" 8)"))"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

make_data
sync
time_pair b1 "$data/b1"
time_pair b2 "$data/b2"
time_pair b4 "$data/b4" "$short_runs"
# B1 and B2 with and without the end-of-run flush of the destination (one syncfs), in the same
# runs, and cp followed by a flush of the same file system (`sync -f`), the reference for copies
# that must last.
time_flush() {
  local name=$1 src=$2 dst=$data/dst
  hyperfine --style basic --runs "$runs" --warmup 1 \
    --prepare "rm -rf '$dst' && mkdir '$dst' && sync" \
    --export-csv "$results/$name.csv" \
    -n cp_sync "cp $src/* $dst/ && sync -f $dst" \
    -n flush "'$bench' '$src' '$dst'" \
    -n no_flush "'$bench' --no-flush '$src' '$dst'" >"$results/$name.log"
}
time_flush b1flush "$data/b1"
time_flush b2flush "$data/b2"

# B3: the destination holds the taken names; each prepare removes only the previous run's copies.
hyperfine --style basic --runs "$short_runs" --warmup 1 \
  --prepare "rm -f '$data/b3dst'/*'[501]'.dat" \
  --export-csv "$results/b3.csv" \
  -n copy_bench "'$bench' '$data/b3' '$data/b3dst'" >"$results/b3.log"
ls "$data/b3dst" | grep -c '\[501\]' >"$results/b3.count"
# What reading B3's destination folder once costs: the least a run must spend to learn its names.
hyperfine --style basic --runs "$short_runs" --warmup 1 --export-csv "$results/b3list.csv" \
  -n list "ls -f '$data/b3dst' >/dev/null" -n start "'$bench' '$data/empty' '$data/empty'" >"$results/b3list.log"

# B4: blocks on disk of each copy.
rm -rf "$data/dst" && mkdir "$data/dst" && cp "$data/b4"/* "$data/dst/" && sync
cp_kib=$(du -k "$data/dst/sparse.bin" | cut -f1)
rm -rf "$data/dst" && mkdir "$data/dst" && "$bench" "$data/b4" "$data/dst" && sync
ours_kib=$(du -k "$data/dst/sparse.bin" | cut -f1)
cmp "$data/b4/sparse.bin" "$data/dst/sparse.bin"
rm -rf "$data/dst"

b2_per_file=$(awk -v m="$(field b2 copy_bench 4)" 'BEGIN { print m / 10000 }')
b3_per_file=$(awk -v m="$(field b3 copy_bench 4)" 'BEGIN { print m / 100 }')

echo "| Case | cp, ms: median (min–max) | copy_bench, ms: median (min–max) | Ratio of medians | Target |"
echo "|---|---|---|---|---|"
for b in b1 b2 b4; do
  case $b in
    b1) label="B1: one 1 GiB random file"; target="≤ 1.0 × cp" ;;
    b2) label="B2: 10,000 files of 4 KiB"; target="≤ 1.0 × cp" ;;
    b4) label="B4: 1 GiB sparse file, one 4 KiB block"; target="≤ 1.0 × cp, same size on disk" ;;
  esac
  echo "| $label | $(span $b cp) | $(span $b copy_bench) | $(ratio "$(field $b copy_bench 4)" "$(field $b cp 4)") | $target |"
done
echo "| B3: 100 files, names taken up to [500] | – | $(span b3 copy_bench) | $(ratio "$b3_per_file" "$b2_per_file") × B2 per file | ≤ 1.2 × B2 per file |"
echo
echo "B2 per file: $(awk -v s="$b2_per_file" 'BEGIN { printf "%.1f", s * 1e6 }') µs; B3 per file: $(awk -v s="$b3_per_file" 'BEGIN { printf "%.1f", s * 1e6 }') µs; B3 copies on [501]: $(cat "$results/b3.count") of 100."
echo "B4 on disk: cp ${cp_kib} KiB, copy_bench ${ours_kib} KiB."
echo
echo "| Case | cp + sync -f, ms | copy_bench (flush at the end), ms | Ratio | copy_bench --no-flush, ms | Flush's cost |"
echo "|---|---|---|---|---|---|"
for b in b1 b2; do
  echo "| ${b^^} | $(span ${b}flush cp_sync) | $(span ${b}flush flush) | $(ratio "$(field ${b}flush flush 4)" "$(field ${b}flush cp_sync 4)") | $(span ${b}flush no_flush) | $(ratio "$(field ${b}flush flush 4)" "$(field ${b}flush no_flush 4)") × |"
done
echo "B3's destination listed once (ls -f, $(ls -f "$data/b3dst" | wc -l) names): $(span b3list list) ms; copy_bench on an empty folder (start-up): $(span b3list start) ms."
