#!/usr/bin/env bash
# Every case of the copy run's speed table, each timed in the window, in the engine (the headless
# driver, build/bin/copy_bench) and in the reference a user would reach for, side by side, in
# rounds whose order rotates; prints medians and their ratios as a Markdown table, with the load.
# Builds nothing: takes the build folder as it is.
#
# Usage: bench/side_by_side.sh [BUILD_DIR]
#   SORVEL_BENCH_DIR      data folder (default /tmp/sorvel-bench; about 2 GiB free needed)
#   SORVEL_BENCH_ROUNDS   rounds per case (default 5)
#   SORVEL_BENCH_CASES    cases to run (default "b2 b100k collide verify skipsame tree")
#   SORVEL_BENCH_PROGRAM  the window's program (default BUILD_DIR/bin/Sorvel), to time another build
#   SORVEL_BENCH_BEFORE   another build of the program, timed in the same rounds ("before" column)
#   SORVEL_BENCH_NOLOG    1: the program also with its run log off (RunLog=0) in the same rounds
#                         ("no run log" column), to tell the log's cost from the window's own
#   SORVEL_BENCH_QPA      "xcb" (under Xvfb, the default when xvfb-run is there) or "offscreen"
# The raw rounds stay in $SORVEL_BENCH_DIR/side-results. Where each clock starts and stops:
# bench/README.md, "Side by side".
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
qpa=${SORVEL_BENCH_QPA:-$(command -v xvfb-run >/dev/null && echo xcb || echo offscreen)}

if [ "$qpa" = xcb ] && [ "${SORVEL_BENCH_INNER:-}" != 1 ]; then
  export SORVEL_BENCH_INNER=1 SORVEL_BENCH_QPA=xcb
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi

for tool in rsync diff; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done
data=${SORVEL_BENCH_DIR:-/tmp/sorvel-bench}
rounds=${SORVEL_BENCH_ROUNDS:-5}
cases=${SORVEL_BENCH_CASES:-b2 b100k collide verify skipsame tree}
program=$(realpath "${SORVEL_BENCH_PROGRAM:-$build/bin/Sorvel}")
engine=$build/bin/copy_bench
timed=$build/bin/timed
cache=$build/bin/page_cache
plugins=$build/bench_plugins
results=$data/side-results
for file in "$program" "$engine" "$timed" "$cache" "$plugins/generic/libsorvel_bench_probe.so"; do
  [ -e "$file" ] || { echo "$file is missing: build with -DSORVEL_BUILD_BENCH=ON first" >&2; exit 1; }
done
rm -rf "$results"
mkdir -p "$data" "$results"
dst=$data/side-dst

# The program runs from a folder of its own, beside the settings file it reads at start.
app=$data/side-app
rm -rf "$app"
mkdir -p "$app/bin" "$app/home" "$app/config"
mkdir -m 700 "$app/run"
cp "$program" "$app/bin/Sorvel"
commands=(window engine reference)
if [ -n "${SORVEL_BENCH_BEFORE:-}" ]; then
  cp "$(realpath "$SORVEL_BENCH_BEFORE")" "$app/bin/Sorvel-before"
  commands+=(before)
fi
[ "${SORVEL_BENCH_NOLOG:-0}" = 1 ] && commands+=(nolog)

source bench/bench_data.sh

load() { cut -d' ' -f1 /proc/loadavg; }

# window SRC DST FILES OPTIONS SET: one run in the window, its time in ms on stdout. OPTIONS are
# lines of the [Option] section; SET is the probe's "objectName=text;..." for the boxes. The
# program is $app/bin/$name, beside its settings file.
window() {
  local src=$1 to=$2 files=$3 options=$4$extra_options set=$5 out=$results/probe name=${program_name:-Sorvel}
  printf '[Sorvel]\nPath=%s\n[DirTo]\nDirTo=%s\n[Option]\n%b' "$src" "$to" "$options" >"$app/bin/$name.ini"
  rm -f "$out"
  env QT_QPA_PLATFORM="$qpa" QT_PLUGIN_PATH="$plugins" QT_QPA_GENERIC_PLUGINS=sorvel_bench \
      SORVEL_BENCH_OUT="$out" SORVEL_BENCH_FILES="$files" SORVEL_BENCH_SET="$set" \
      XDG_RUNTIME_DIR="$app/run" XDG_CONFIG_HOME="$app/config" XDG_STATE_HOME="$app/state" \
      HOME="$app/home" LANG=C.UTF-8 timeout 900 "$app/bin/$name" >/dev/null 2>"$out.stderr"
  [ -s "$out" ] || { echo "the window gave no result:" >&2; cat "$out.stderr" >&2; exit 1; }
  cat "$out" >>"$results/probe-all"
  awk '$1 == "run_ms" { print $2 }' "$out"
}
# engine SRC DST FLAGS...: the headless driver's own time of its run, in ms.
engine() {
  local src=$1 to=$2
  shift 2
  "$engine" --run-ms "$@" "$src" "$to" | awk '$1 == "run_ms" { print $2 }'
}
# reference SCRIPT ARGS...: the wall time of a shell script, in ms, start-up included.
reference() {
  local script=$1
  shift
  "$timed" sh -c "$script" sh "$@" | tail -1 | cut -d' ' -f1
}

fresh() { rm -rf "$dst" && mkdir "$dst"; }
count() { find "$1" -type f | wc -l; }
# The sources stay in the page cache: read in again whatever left it.
resident() {
  local missing
  missing=$("$cache" load "$1")
  [ "$missing" -eq 0 ] || echo "$case: $missing source files would not stay in the page cache" >&2
}

# run_one CASE WHO: prepares, runs and checks one command of a case; prints its time in ms.
run_one() {
  local case=$1 who=$2 ms want got program_name=Sorvel extra_options=""
  # The build before is a window too, under its own name; so is the window without its log.
  if [ "$who" = before ]; then
    who=window program_name=Sorvel-before
  elif [ "$who" = nolog ]; then
    who=window extra_options='RunLog=0\n'
  fi
  case $case in
    b2 | b100k | verify)
      local src=$data/$case files=10000 flags=() options="" ref='cp "$1"/* "$2"/ && exec sync -f "$2"'
      [ "$case" = b100k ] && files=100000 ref='cp -r "$1"/. "$2"/ && exec sync -f "$2"'
      [ "$case" = verify ] && src=$data/b2 flags=(--verify) options='Verify=1\n' \
        ref='cp "$1"/* "$2"/ && sync -f "$2" && "$3" drop "$2" && exec diff -r "$1" "$2"'
      fresh
      resident "$src"
      sync
      case $who in
        window) ms=$(window "$src" "$dst" "$files" "$options" "txt_FileNameLength=0") ;;
        engine) ms=$(engine "$src" "$dst" "${flags[@]}") ;;
        reference) ms=$(reference "$ref" "$src" "$dst" "$cache") ;;
      esac
      want=$files got=$(count "$dst")
      ;;
    collide)
      # Only the copies of the run before are taken away: each copy lands on [501].
      local src=$data/b3 to=$data/b3dst
      rm -f "$to"/*"[501]".dat
      resident "$src"
      sync
      case $who in
        window) ms=$(window "$src" "$to" 100 "" "txt_FileNameLength=0") ;;
        engine) ms=$(engine "$src" "$to") ;;
        reference) ms=$(reference 'exec ls -f "$1" >/dev/null' "$to") ;;
      esac
      want=100 got=$(find "$to" -name '*\[501\].dat' | wc -l)
      [ "$who" = reference ] && got=100
      ;;
    skipsame)
      # A second run into the first run's copies: every file is there with the same bytes.
      local src=$data/b2 to=$data/side-again
      [ "$who" = reference ] && to=$data/side-again-rsync
      resident "$src"
      sync
      case $who in
        window) ms=$(window "$src" "$to" 10000 'SkipSame=1\n' "txt_FileNameLength=0") ;;
        engine) ms=$(engine "$src" "$to" --skip-same) ;;
        reference) ms=$(reference 'exec rsync -a --checksum "$1"/ "$2"/' "$src" "$to") ;;
      esac
      want=10000 got=$(count "$to")
      ;;
    tree)
      # The window gathers the tree's files flat, each named with its folders; cp keeps the tree.
      local src=$data/tree4k
      fresh
      resident "$src"
      sync
      case $who in
        window) ms=$(window "$src" "$dst" 100001 'SubFolders=1\n' "") ;;
        engine) ms=- ;;
        reference) ms=$(reference 'cp -r "$1"/. "$2"/ && exec sync -f "$2"' "$src" "$dst") ;;
      esac
      want=100001 got=$(count "$dst")
      [ "$who" = engine ] && got=$want
      ;;
  esac
  [ "$got" = "$want" ] || { echo "$case: $who left $got files where $want belong" >&2; exit 1; }
  echo "$ms"
}

# rotate ROUND WORDS...: the words, rotated left by ROUND.
rotate() {
  local r=$1
  shift
  local -a w=("$@")
  local n=${#w[@]} i
  for ((i = 0; i < n; i++)); do printf '%s ' "${w[$(((i + r) % n))]}"; done
}

echo "load at the start: $(cut -d' ' -f1-3 /proc/loadavg)" >"$results/load"
for case in $cases; do
  case $case in
    b2 | verify | skipsame) make_b2 ;;
    b100k) make_b100k ;;
    collide) make_b3 b3 500 ;;
    tree) make_tree4k ;;
    *) echo "unknown case $case" >&2; exit 1 ;;
  esac
  if [ "$case" = skipsame ]; then
    rm -rf "$data/side-again" "$data/side-again-rsync"
    mkdir "$data/side-again"
    cp -a "$data/b2"/. "$data/side-again"/
    rsync -a "$data/b2"/ "$data/side-again-rsync"/
  fi
  for ((r = 0; r < rounds; r++)); do
    for who in $(rotate "$r" "${commands[@]}"); do
      at=$(load)
      ms=$(run_one "$case" "$who")
      echo "$r $who $at $ms" >>"$results/$case.tsv"
    done
  done
done
rm -rf "$dst" "$data/side-again" "$data/side-again-rsync"
echo "load at the end: $(cut -d' ' -f1-3 /proc/loadavg)" >>"$results/load"

# --- table -------------------------------------------------------------------------------------

# Sorts a[1..n] (mawk has no asort).
sorter='function isort(a, n,   i, j, t) { for (i = 2; i <= n; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t } }
function median(a, n) { return (n % 2) ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }'
# summary CASE WHO: median (min–max) of one command's times.
summary() {
  awk -v who="$2" "$sorter"'$2 == who && $4 != "-" { v[++n] = $4 + 0 }
    END { if (n == 0) { print "–"; exit } isort(v, n); printf "%.0f (%.0f–%.0f)", median(v, n), v[1], v[n] }' "$results/$1.tsv"
}
# ratio CASE A B: the ratio of the medians, with the min–max of the ratios within each round.
ratio() {
  awk -v a="$2" -v b="$3" "$sorter"'$4 == "-" { next } $2 == a { x[$1] = $4 } $2 == b { y[$1] = $4 }
    END {
      for (r in x) if (r in y) { n++; xs[n] = x[r]; ys[n] = y[r]; q[n] = x[r] / y[r] }
      if (n == 0) { print "–"; exit }
      isort(xs, n); isort(ys, n); isort(q, n)
      printf "%.2f (%.2f–%.2f)", median(xs, n) / median(ys, n), q[1], q[n]
    }' "$results/$1.tsv"
}
span_of_load() { awk "$sorter"'{ v[++n] = $3 + 0 } END { isort(v, n); printf "%.1f–%.1f", v[1], v[n] }' "$results"/*.tsv; }

echo "Window on $qpa; $rounds rounds per case, order rotated; times in ms, median (min–max); ratios of the"
echo "medians (min–max of the ratios within a round). Load average (1 min) $(span_of_load) over the rounds."
echo
before_head="" before_rule=""
[ -n "${SORVEL_BENCH_BEFORE:-}" ] && before_head=" Window before | Before / engine |" before_rule="---|---|"
[ "${SORVEL_BENCH_NOLOG:-0}" = 1 ] && before_head+=" Window, no run log | No log / engine |" before_rule+="---|---|"
echo "| Case | Window | Engine | Reference | Reference, ms | Window / reference | Engine / reference | Window / engine |$before_head"
echo "|---|---|---|---|---|---|---|---|$before_rule"
for case in $cases; do
  case $case in
    b2) label="B2: 10,000 × 4 KiB" ref='`cp` + `sync -f`' ;;
    b100k) label="100,000 × 4 KiB" ref='`cp -r` + `sync -f`' ;;
    collide) label="100 files, names taken to [500]" ref='one `ls -f` of the destination' ;;
    verify) label="B2 with コピー後に照合" ref='`cp` + `sync -f`, drop the copies from the cache, `diff -r`' ;;
    skipsame) label="B2 again with 同じ内容ならコピーしない" ref='`rsync -a --checksum` again' ;;
    tree) label="100,000 files in 1,000 folders with サブフォルダを含める, gathered flat" ref='`cp -r` + `sync -f`' ;;
  esac
  before_cells=""
  [ -n "${SORVEL_BENCH_BEFORE:-}" ] && before_cells=" $(summary "$case" before) | $(ratio "$case" before engine) |"
  [ "${SORVEL_BENCH_NOLOG:-0}" = 1 ] && before_cells+=" $(summary "$case" nolog) | $(ratio "$case" nolog engine) |"
  echo "| $label | $(summary "$case" window) | $(summary "$case" engine) | $ref | $(summary "$case" reference) | $(ratio "$case" window reference) | $(ratio "$case" engine reference) | $(ratio "$case" window engine) |$before_cells"
done
echo
cat "$results/load"
