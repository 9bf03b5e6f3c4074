#!/usr/bin/env bash
# The copy run's options against their references, one or more builds side by side, in rounds
# whose order rotates: each build's engine (the headless driver, build/bin/copy_bench) and its
# command line (sorvel-copy, an empty settings file, the run log on):
#   verify_b1, verify_b2  --verify            against  cp -r + sync -f, drop the cache, diff -r
#   skip_b2               --skip-same again   against  rsync -a --checksum again
#   tree                  --subfolders        against  cp -r + sync -f (sorvel-copy only)
# (tree: 100,000 files of 4 KiB in 1,000 folders, three levels of ten, gathered flat).
# Every clock is the command's wall time from its start to its exit (bin/timed), process start
# included; the sources are in the page cache before each command but the reference's own drop.
# Usage: bench/option_cases.sh BUILD_DIR...   Data in $SORVEL_BENCH_DIR (default /tmp/sorvel-bench),
# $SORVEL_BENCH_ROUNDS rounds (default 5), $SORVEL_BENCH_CASES (default all four). Dropping the
# cache needs root, and drops it for the whole machine. Prints medians in ms, the load before and
# after, and each one / the reference.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 1 ] || { echo "usage: $0 BUILD_DIR..." >&2; exit 2; }
builds=()
for b in "$@"; do builds+=("$(realpath "$b")"); done
data=${SORVEL_BENCH_DIR:-/tmp/sorvel-bench}
rounds=${SORVEL_BENCH_ROUNDS:-5}
cases=${SORVEL_BENCH_CASES:-verify_b1 verify_b2 skip_b2 tree}
timed=${builds[0]}/bin/timed
mkdir -p "$data"
source bench/bench_data.sh
command -v rsync >/dev/null || { echo "rsync is not installed" >&2; exit 1; }

make_tree4k() {
  [ -d "$data/tree4k" ] && return
  local i dir
  for i in $(seq 0 999); do
    dir=$data/tree4k.tmp/a$((i / 100))/b$((i / 10 % 10))/c$((i % 10))
    mkdir -p "$dir"
    head -c $((100 * 4096)) /dev/urandom | split -b 4096 -a 2 -d --additional-suffix=.jpg - "$dir/IMG_"
  done
  mv "$data/tree4k.tmp" "$data/tree4k"
}

work=$(mktemp -d "$data/option-cases-XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_STATE_HOME=$work/state
settings=$work/Sorvel.ini
: >"$settings"

ms() { "$timed" "$@" | tail -1 | cut -d' ' -f1; }
fresh() { rm -rf "$work/dst" && mkdir "$work/dst" && sync -f "$work"; }
warm() { find "$1" -type f -exec cat {} + >/dev/null; }
drop_diff() { sync -f "$2" && echo 3 >/proc/sys/vm/drop_caches && diff -r "$1" "$2"; }

declare -A times
# run CASE WHO: WHO is "ref", or a build's index and "e" (engine) or "c" (command line).
run() {
  local c=$1 who=$2 src t bin=() opt=()
  case $c in verify_b1) src=$data/b1 ;; verify_b2 | skip_b2) src=$data/b2 ;; tree) src=$data/tree4k ;; esac
  case $who in
    *e) bin=("${builds[${who%e}]}/bin/copy_bench") ;;
    *c) bin=("${builds[${who%c}]}/bin/sorvel-copy" --settings "$settings") ;;
  esac
  case $c in verify_*) opt=(--verify) ;; skip_b2) opt=(--skip-same) ;; tree) opt=(--subfolders) ;; esac
  case $c.$who in
    skip_b2.ref) t=$(ms rsync -a --checksum "$src"/ "$work/rsync"/) ;;
    skip_b2.*) t=$(ms "${bin[@]}" "${opt[@]}" "$src" "$work/again") ;;
    verify_*.ref) warm "$src"; fresh; t=$(ms sh -c "cp -r '$src'/. '$work/dst' && $(declare -f drop_diff); drop_diff '$src' '$work/dst'") ;;
    tree.ref) fresh; t=$(ms sh -c "cp -r '$src'/. '$work/dst' && sync -f '$work/dst'") ;;
    verify_*) warm "$src"; fresh; t=$(ms "${bin[@]}" "${opt[@]}" "$src" "$work/dst") ;;
    tree.*) fresh; t=$(ms "${bin[@]}" "${opt[@]}" "$src" "$work/dst") ;;
  esac
  times[$c.$who]="${times[$c.$who]:-} $t"
}
median() { tr ' ' '\n' <<<"${times[$1]}" | grep -v '^$' | sort -n | awk '{a[NR]=$1} END {printf "%.0f", a[int((NR+1)/2)]}'; }

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for c in $cases; do
  whos=(ref)
  for k in "${!builds[@]}"; do
    [ "$c" = tree ] || whos+=("${k}e")
    whos+=("${k}c")
  done
  case $c in verify_b1) make_b1 ;; verify_b2 | skip_b2) make_b2 ;; tree) make_tree4k ;; esac
  if [ "$c" = skip_b2 ]; then
    rm -rf "$work/again" "$work/rsync" && mkdir "$work/again" "$work/rsync"
    "${builds[0]}/bin/sorvel-copy" --settings "$settings" "$data/b2" "$work/again" >/dev/null
    rsync -a "$data/b2"/ "$work/rsync"/
    warm "$data/b2"
  fi
  [ "$c" = tree ] && warm "$data/tree4k"
  n=${#whos[@]}
  for round in $(seq 0 $((rounds - 1))); do
    for k in $(seq 0 $((n - 1))); do run "$c" "${whos[$(((k + round) % n))]}"; done
  done
done

echo "Load (1, 5, 15 min): $load_before before, $(cut -d' ' -f1-3 /proc/loadavg) after; $rounds rounds"
header="| Case | reference, ms |"
rule="|---|---|"
for k in "${!builds[@]}"; do
  name=$(basename "${builds[$k]}")
  header+=" $name engine, ms | ratio | $name sorvel-copy, ms | ratio |"
  rule+="---|---|---|---|"
done
echo "$header"
echo "$rule"
cell() { [ -n "${times[$1]:-}" ] && echo "$(median "$1") | $(awk -v a="$(median "$1")" -v r="$2" 'BEGIN { printf "%.2f", a / r }')" || echo "– | –"; }
for c in $cases; do
  ref=$(median "$c.ref")
  line="| $c | $ref |"
  for k in "${!builds[@]}"; do line+=" $(cell "$c.${k}e" "$ref") | $(cell "$c.${k}c" "$ref") |"; done
  echo "$line"
done
