#!/usr/bin/env bash
# Times two copy_bench binaries (say, main's and a branch's) on B1, B2 and the mixed folder, in
# turns whose order rotates every round, a fresh destination and `sync` before each command.
# Usage: bench/copy_pair.sh BEFORE AFTER   Data in $SORVEL_BENCH_DIR (default /tmp/sorvel-bench),
# $SORVEL_BENCH_ROUNDS rounds (default 9), $SORVEL_BENCH_CASES (default "b1 b2 mixed"). Prints
# median (min–max) in ms of each case and binary, and the median of the per-round ratios.
set -euo pipefail
before=$(realpath "$1")
after=$(realpath "$2")
data=${SORVEL_BENCH_DIR:-/tmp/sorvel-bench}
rounds=${SORVEL_BENCH_ROUNDS:-9}
cases=${SORVEL_BENCH_CASES:-b1 b2 mixed}
mkdir -p "$data"

cd "$(dirname "$0")/.."
source bench/bench_data.sh
for case in $cases; do "make_$case"; done

out=$data/pair
rm -rf "$out"
mkdir -p "$out"
bins=("$before" "$after")
names=(before after)
for case in $cases; do
  for round in $(seq 0 $((rounds - 1))); do
    for turn in 0 1; do
      k=$(((turn + round) % 2))
      rm -rf "$data/dst" && mkdir "$data/dst"
      # The sources stay in the page cache: read again whatever left it.
      fincore --noheadings --output RES,SIZE --bytes "$data/$case"/* |
        awk '$1 != $2 { exit 1 }' || cat "$data/$case"/* >/dev/null
      sync
      start=$(date +%s%N)
      "${bins[$k]}" "$data/$case" "$data/dst" >/dev/null
      end=$(date +%s%N)
      echo $(((end - start) / 1000)) >>"$out/$case.${names[$k]}"
    done
  done
done
rm -rf "$data/dst"

stats() { sort -n "$1" | awk '{ v[NR] = $1 } END { printf "%.1f (%.1f–%.1f)", v[int((NR + 1) / 2)] / 1000, v[1] / 1000, v[NR] / 1000 }'; }
# Rounds pair up line by line: each round ran both, one after the other.
ratio() { paste "$out/$1.after" "$out/$1.before" | awk '{ print $1 / $2 * 1000 }' >"$out/$1.ratio"; sort -n "$out/$1.ratio" | awk '{ v[NR] = $1 } END { printf "%.2f (%.2f–%.2f)", v[int((NR + 1) / 2)] / 1000, v[1] / 1000, v[NR] / 1000 }'; }
echo "| Case | before, ms | after, ms | after / before, per round |"
echo "|---|---|---|---|"
for case in $cases; do
  echo "| $case | $(stats "$out/$case.before") | $(stats "$out/$case.after") | $(ratio "$case") |"
done
