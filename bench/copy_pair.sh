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

random_file() { head -c "$2" /dev/urandom >"$1"; }
if [ ! -f "$data/b1/big.bin" ]; then
  mkdir -p "$data/b1"
  random_file "$data/b1/big.bin" 1073741824
fi
if [ ! -d "$data/b2" ]; then
  mkdir -p "$data/b2.tmp"
  head -c $((10000 * 4096)) /dev/urandom | split -b 4096 -a 5 -d --additional-suffix=.dat - "$data/b2.tmp/f"
  mv "$data/b2.tmp" "$data/b2"
fi
# 2,000 files, 2 GiB: 1,500 small ones of 4 to 252 KiB, 490 of 1 MiB and 10 of 137 MiB.
if [ ! -d "$data/mixed" ]; then
  mkdir -p "$data/mixed.tmp"
  for i in $(seq 0 1999); do
    if [ $((i % 200)) -eq 100 ]; then size=$((137 << 20))
    elif [ $((i % 4)) -eq 1 ]; then size=$((1 << 20))
    else size=$(((i * 37 % 63 + 1) * 4096))
    fi
    random_file "$(printf '%s/m%04d.bin' "$data/mixed.tmp" "$i")" "$size"
  done
  mv "$data/mixed.tmp" "$data/mixed"
fi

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
