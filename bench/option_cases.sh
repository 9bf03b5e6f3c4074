#!/usr/bin/env bash
# The copy run's options against their references, one or more builds side by side, in rounds
# whose order rotates, all with sorvel-copy (an empty settings file, the run log on):
#   verify_b1, verify_b2  --verify            against  cp + sync -f, drop the cache, diff -r
#   skip_b2               --skip-same again   against  rsync -a --checksum again
#   tree                  --subfolders        against  cp -r + sync -f
# (tree: 100,000 files of 4 KiB in 1,000 folders, three levels of ten, gathered flat).
# Usage: bench/option_cases.sh BUILD_DIR...   Data in $SORVEL_BENCH_DIR (default /tmp/sorvel-bench),
# $SORVEL_BENCH_ROUNDS rounds (default 5), $SORVEL_BENCH_CASES (default all four). Dropping the
# cache needs root. Prints medians in ms, the load before and after, and each build / reference.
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
# run CASE WHO: WHO is a build's index or "ref".
run() {
  local c=$1 who=$2 src t copy
  case $c in verify_b1) src=$data/b1 ;; verify_b2 | skip_b2) src=$data/b2 ;; tree) src=$data/tree4k ;; esac
  [ "$who" = ref ] || copy=${builds[$who]}/bin/sorvel-copy
  case $c.$who in
    skip_b2.ref) t=$(ms rsync -a --checksum "$src"/ "$work/rsync"/) ;;
    skip_b2.*) t=$(ms "$copy" --settings "$settings" --skip-same "$src" "$work/again") ;;
    verify_*.ref) warm "$src"; fresh; t=$(ms sh -c "cp -r '$src'/. '$work/dst' && $(declare -f drop_diff); drop_diff '$src' '$work/dst'") ;;
    verify_*) warm "$src"; fresh; t=$(ms "$copy" --settings "$settings" --verify "$src" "$work/dst") ;;
    tree.ref) fresh; t=$(ms sh -c "cp -r '$src'/. '$work/dst' && sync -f '$work/dst'") ;;
    tree.*) fresh; t=$(ms "$copy" --settings "$settings" --subfolders "$src" "$work/dst") ;;
  esac
  times[$c.$who]="${times[$c.$who]:-} $t"
}
median() { tr ' ' '\n' <<<"${times[$1]}" | grep -v '^$' | sort -n | awk '{a[NR]=$1} END {printf "%.0f", a[int((NR+1)/2)]}'; }

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
whos=(ref)
for k in "${!builds[@]}"; do whos+=("$k"); done
for c in $cases; do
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
for k in "${!builds[@]}"; do header+=" $(basename "${builds[$k]}"), ms | ratio |"; rule+="---|---|"; done
echo "$header"
echo "$rule"
for c in $cases; do
  ref=$(median "$c.ref")
  line="| $c | $ref |"
  for k in "${!builds[@]}"; do
    b=$(median "$c.$k")
    line+=" $b | $(awk -v a="$b" -v r="$ref" 'BEGIN { printf "%.2f", a / r }') |"
  done
  echo "$line"
done
