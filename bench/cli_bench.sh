#!/usr/bin/env bash
# sorvel-copy against cp + sync -f on B1, B2 and the mixed folder, and its second run with
# --skip-same against a second rsync -a, all in the same run, the order rotated every round.
# Usage: bench/cli_bench.sh [BUILD_DIR]   Data in $SORVEL_BENCH_DIR (default /tmp/sorvel-bench),
# $SORVEL_BENCH_ROUNDS rounds (default 7), $SORVEL_BENCH_CASES (default "b1 b2 mixed").
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
data=${SORVEL_BENCH_DIR:-/tmp/sorvel-bench}
rounds=${SORVEL_BENCH_ROUNDS:-7}
cases=${SORVEL_BENCH_CASES:-b1 b2 mixed}
copy=$build/bin/sorvel-copy
timed=$build/bin/timed
mkdir -p "$data"
source bench/bench_data.sh
command -v rsync >/dev/null || { echo "rsync is not installed" >&2; exit 1; }

# The command line's own settings and logs, apart from the user's.
work=$(mktemp -d "${TMPDIR:-/tmp}/sorvel-cli-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_STATE_HOME=$work/state
settings=$work/Sorvel.ini
: >"$settings"

ms() { "$timed" "$@" | tail -1 | cut -d' ' -f1; }
fresh() { rm -rf "$work/dst" && mkdir "$work/dst" && sync -f "$work"; }

# One timing of NAME for CASE from SRC; `median` reads them back.
declare -A times
measure() {  # measure CASE NAME SRC
  local t
  case $2 in
    sorvel-copy) fresh; t=$(ms "$copy" --settings "$settings" "$3" "$work/dst") ;;
    cp_sync) fresh; t=$(ms sh -c "cp -r '$3'/. '$work/dst' && sync -f '$work/dst'") ;;
    skip_same) t=$(ms "$copy" --settings "$settings" --skip-same "$3" "$work/again") ;;
    rsync_again) t=$(ms rsync -a "$3"/ "$work/rsync"/) ;;
  esac
  times[$1.$2]="${times[$1.$2]:-} $t"
}
median() { tr ' ' '\n' <<<"${times[$1]}" | grep -v '^$' | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

for c in $cases; do
  "make_$c"
  src=$data/$c
  # The second runs find everything there already.
  rm -rf "$work/again" "$work/rsync" && mkdir "$work/again" "$work/rsync"
  "$copy" --settings "$settings" "$src" "$work/again" >/dev/null
  rsync -a "$src"/ "$work/rsync"/
  commands=(sorvel-copy cp_sync skip_same rsync_again)
  for round in $(seq 0 $((rounds - 1))); do
    for k in 0 1 2 3; do measure "$c" "${commands[$(((k + round) % 4))]}" "$src"; done
  done
done

echo "| Case | cp + sync -f, ms | sorvel-copy, ms | Ratio | rsync -a again, ms | --skip-same again, ms | Ratio |"
echo "|---|---|---|---|---|---|---|"
for c in $cases; do
  a=$(median "$c.cp_sync"); b=$(median "$c.sorvel-copy"); r=$(median "$c.rsync_again"); s=$(median "$c.skip_same")
  printf '| %s | %s | %s | %.2f | %s | %s | %.2f |\n' "$c" "$a" "$b" "$(echo "$b / $a" | bc -l)" "$r" "$s" \
    "$(echo "$s / $r" | bc -l)"
done
