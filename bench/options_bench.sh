#!/usr/bin/env bash
# Times the copy run's options against what a user does by hand, on the copy benchmark's data, in
# rounds whose order turns each time (hyperfine would run all of one command first):
#   B1 and B2 with --verify  against  cp, then cmp of each pair (and cp, then one diff -rq);
#   B2 run again into the first run's copies with --skip-same  against  the first run;
#   the tree listing of "サブフォルダを含める"  against  find -type f (build/bin/tree_bench).
# Usage: bench/options_bench.sh [BUILD_DIR]   Data in $SORVEL_BENCH_DIR (default /tmp/sorvel-bench),
# $SORVEL_BENCH_ROUNDS rounds (default 7). Prints Markdown tables of medians with min and max.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bench=$(realpath "$build/bin/copy_bench")
tree_bench=$(realpath "$build/bin/tree_bench")
data=${SORVEL_BENCH_DIR:-/tmp/sorvel-bench}
rounds=${SORVEL_BENCH_ROUNDS:-7}
dst=$data/options-dst
results=$data/options-results
rm -rf "$results"
mkdir -p "$results"

if [ ! -f "$data/b1/big.bin" ]; then
  mkdir -p "$data/b1"
  head -c 1073741824 /dev/urandom >"$data/b1/big.bin"
fi
if [ ! -d "$data/b2" ]; then
  mkdir -p "$data/b2.tmp"
  head -c $((10000 * 4096)) /dev/urandom | split -b 4096 -a 5 -d --additional-suffix=.dat - "$data/b2.tmp/f"
  mv "$data/b2.tmp" "$data/b2"
fi

fresh() { rm -rf "$dst" && mkdir "$dst" && sync; }
# The sources are read once so that every command finds them in the page cache.
warm() { cat "$1"/* >/dev/null; }

# timed NAME COMMAND...: appends the command's wall time in ms to NAME's file.
timed() {
  local name=$1 start end
  shift
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000)) >>"$results/$name"
}

cp_cmp() {  # the manual way: copy, then compare each pair with its own cmp
  cp "$1"/* "$2"/ && (cd "$1" && for f in *; do cmp -s "$f" "$2/$f" || exit 1; done)
}
cp_diff() { cp "$1"/* "$2"/ && diff -rq "$1" "$2"; }

for case in b1 b2; do
  src=$data/$case
  warm "$src"
  for ((r = 0; r < rounds; r++)); do
    order=(ours cmp diff)
    order=("${order[@]:r % 3}" "${order[@]:0:r % 3}")
    for who in "${order[@]}"; do
      fresh
      case $who in
        ours) timed "$case.verify" "$bench" --verify "$src" "$dst" ;;
        cmp) timed "$case.cp_cmp" cp_cmp "$src" "$dst" ;;
        diff) timed "$case.cp_diff" cp_diff "$src" "$dst" ;;
      esac
    done
  done
done

# The second run finds every file under its plain name with the same bytes and copies none.
warm "$data/b2"
for ((r = 0; r < rounds; r++)); do
  fresh
  timed b2.first "$bench" "$data/b2" "$dst"
  timed b2.again "$bench" --skip-same "$data/b2" "$dst"
  [ "$(ls "$dst" | wc -l)" -eq 10000 ] || { echo "the second run made new names" >&2; exit 1; }
done
rm -rf "$dst"

median() { sort -n "$results/$1" | awk '{ v[NR] = $1 } END { printf "%.1f", v[int((NR + 1) / 2)] / 1000 }'; }
span() {
  echo "$(median "$1") ($(sort -n "$results/$1" | head -1 | awk '{ printf "%.1f", $1 / 1000 }')–$(sort -n "$results/$1" | tail -1 | awk '{ printf "%.1f", $1 / 1000 }'))"
}
ratio() { awk -v a="$(median "$1")" -v b="$(median "$2")" 'BEGIN { printf "%.2f", a / b }'; }

echo "| Case | copy_bench --verify, ms | cp + cmp of each pair, ms | Ratio | cp + diff -rq, ms | Ratio |"
echo "|---|---|---|---|---|---|"
echo "| B1: one 1 GiB random file | $(span b1.verify) | $(span b1.cp_cmp) | $(ratio b1.verify b1.cp_cmp) | $(span b1.cp_diff) | $(ratio b1.verify b1.cp_diff) |"
echo "| B2: 10,000 files of 4 KiB | $(span b2.verify) | $(span b2.cp_cmp) | $(ratio b2.verify b2.cp_cmp) | $(span b2.cp_diff) | $(ratio b2.verify b2.cp_diff) |"
echo
echo "| Case | first run, ms | second run --skip-same, ms | Ratio |"
echo "|---|---|---|---|"
echo "| B2: 10,000 files of 4 KiB, all already there | $(span b2.first) | $(span b2.again) | $(ratio b2.again b2.first) |"
echo
"$tree_bench" "$data/tree" 21
