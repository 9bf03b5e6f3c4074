#!/usr/bin/env bash
# The real window beside the headless driver (build/bin/copy_bench), cp, and cp followed by a
# flush of the destination (sync -f, as every run of the program ends), on the same data in the
# same run. Each round runs every command once, in an order that rotates from round to round;
# before each command the destination is new, the disk synced and the sources checked resident
# in the page cache (fincore). The window is the unchanged program, started from a settings file
# beside it; the probe plugin (bench/window_probe.cpp) selects all, presses Start and measures the
# run from inside: its time, its CPU time, the longest event-loop gap and the progress repaints.
#
# Usage: bench/window_bench.sh [BUILD_DIR]
#   SORVEL_BENCH_DIR     data folder (default /tmp/sorvel-bench; about 6 GiB free needed)
#   SORVEL_BENCH_ROUNDS  rounds per copy case (default 7)
#   SORVEL_BENCH_CASES   cases to run (default "b1 b2 mixed b3 b3full list1m")
#   SORVEL_BENCH_TABLE_ONLY=1 prints the table of the last run again
#   SORVEL_BENCH_QPA     "xcb" (under Xvfb, the default when xvfb-run is there) or "offscreen"
# Prints a Markdown table; the raw rounds stay in $SORVEL_BENCH_DIR/window-results.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
qpa=${SORVEL_BENCH_QPA:-$(command -v xvfb-run >/dev/null && echo xcb || echo offscreen)}

if [ "$qpa" = xcb ] && [ "${SORVEL_BENCH_INNER:-}" != 1 ]; then
  export SORVEL_BENCH_INNER=1 SORVEL_BENCH_QPA=xcb
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi

for tool in fincore; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done
data=${SORVEL_BENCH_DIR:-/tmp/sorvel-bench}
rounds=${SORVEL_BENCH_ROUNDS:-7}
cases=${SORVEL_BENCH_CASES:-b1 b2 mixed b3 b3full list1m}
driver=$build/bin/copy_bench
timed=$build/bin/timed
plugins=$build/bench_plugins
results=$data/window-results
[ "${SORVEL_BENCH_TABLE_ONLY:-}" = 1 ] || rm -rf "$results"
mkdir -p "$data" "$results"

# The program runs from a folder of its own, beside the settings file it reads at start.
app=$data/app
rm -rf "$app"
mkdir -p "$app/bin" "$app/home" "$app/config"
mkdir -m 700 "$app/run"
cp "$build/bin/Sorvel" "$app/bin/Sorvel"

# --- data --------------------------------------------------------------------------------------

source bench/bench_data.sh

# A folder of 1,000,000 empty files with mixed names, inside a folder the window starts in.
make_list1m() {
  [ -d "$data/list1m/files" ] && return
  mkdir -p "$data/list1m.tmp/files"
  seq 1 1000000 | awk '{
    m = $1 % 4
    if (m == 0) printf "IMG_%d.jpg\n", $1
    else if (m == 1) printf "doc %d final.TXT\n", $1
    else if (m == 2) printf "写真_%d.png\n", $1
    else printf "data-%07d.bin\n", $1
  }' | (cd "$data/list1m.tmp/files" && tr '\n' '\0' | xargs -0 touch)
  : >"$data/list1m.tmp/readme.txt"
  mv "$data/list1m.tmp" "$data/list1m"
}

# --- one command -------------------------------------------------------------------------------

# Files of the folder not wholly in the page cache.
not_resident() {
  find "$1" -maxdepth 1 -type f -print0 | xargs -0 fincore -b -n -o RES,SIZE |
    awk '$1 < $2 { n++ } END { print n + 0 }'
}
# Makes every source file resident: prints 0 when they were, 1 when some had to be read in
# again, 2 when some would not stay (memory short: the round is marked in the table).
resident() {
  local try
  [ "$(not_resident "$1")" -eq 0 ] && { echo 0; return; }
  for try in 1 2 3; do
    find "$1" -maxdepth 1 -type f -print0 | xargs -0 cat >/dev/null
    [ "$(not_resident "$1")" -eq 0 ] && { echo 1; return; }
  done
  echo 2
}

# run_window SRC DST FILES OUT: the program with the probe; prints the probe's lines.
run_window() {
  local src=$1 dst=$2 files=$3 out=$4
  # The bar's repaints inside a large file are measured with their option on.
  printf '[Sorvel]\nPath=%s\n[DirTo]\nDirTo=%s\n[Option]\nFileProgress=1\n' "$src" "$dst" >"$app/bin/Sorvel.ini"
  rm -f "$out"
  # An added string of no characters (longest 0), as the driver has: the taken names are met.
  env QT_QPA_PLATFORM="$qpa" QT_PLUGIN_PATH="$plugins" QT_QPA_GENERIC_PLUGINS=sorvel_bench \
      SORVEL_BENCH_OUT="$out" SORVEL_BENCH_FILES="$files" SORVEL_BENCH_SET="txt_FileNameLength=0" \
      XDG_RUNTIME_DIR="$app/run" XDG_CONFIG_HOME="$app/config" HOME="$app/home" LANG=C.UTF-8 \
      timeout 600 "$app/bin/Sorvel" >/dev/null 2>"$out.stderr"
  [ -s "$out" ] || { echo "the window gave no result:" >&2; cat "$out.stderr" >&2; exit 1; }
}

val() { awk -v k="$2" '$1 == k { print $2 }' "$1"; }

# copy_round CASE ROUND SRC DST_PREPARE EXPECT COMMANDS...: one round, commands in the given order.
# Writes "round command wall_ms cpu_ms gap_ms paint_gap_ms file_paint_gap_ms select_ms warmed" lines.
copy_round() {
  local case=$1 round=$2 src=$3 prepare=$4 expect=$5
  shift 5
  local files cmd dst=$data/wdst out=$results/$case.probe line warmed made
  files=$(find "$src" -maxdepth 1 -type f | wc -l)
  for cmd in "$@"; do
    eval "$prepare"
    sync
    warmed=$(resident "$src")
    case $cmd in
      window)
        run_window "$src" "$dst" "$files" "$out"
        cat "$out" >>"$results/$case.probe-all"
        line="$(val "$out" run_ms) $(awk '$1 == "user_ms" || $1 == "sys_ms" { s += $2 } END { print s }' "$out") $(val "$out" gap_ms) $(val "$out" paint_gap_ms) $(val "$out" file_paint_gap_ms) $(val "$out" select_ms)"
        ;;
      driver)
        read -r wall user sys _ < <("$timed" "$driver" "$src" "$dst" 2>/dev/null)
        line="$wall $(awk -v a="$user" -v b="$sys" 'BEGIN { print a + b }') - - - -"
        ;;
      cp)
        # A glob takes up to about 20,000 names here; a larger tree goes by cp -r.
        if [ "$files" -le 20000 ]; then
          read -r wall user sys _ < <("$timed" cp "$src"/* "$dst"/)
        else
          read -r wall user sys _ < <("$timed" cp -r "$src"/. "$dst"/)
        fi
        line="$wall $(awk -v a="$user" -v b="$sys" 'BEGIN { print a + b }') - - - -"
        ;;
      cp_sync)
        # cp, then one flush of the destination's file system: copies that last a power cut,
        # as the program's run leaves them.
        if [ "$files" -le 20000 ]; then
          read -r wall user sys _ < <("$timed" sh -c 'd=$1; shift; cp "$@" "$d"/ && exec sync -f "$d"' sh "$dst" "$src"/*)
        else
          read -r wall user sys _ < <("$timed" sh -c 'cp -r "$1"/. "$2"/ && exec sync -f "$2"' sh "$src" "$dst")
        fi
        line="$wall $(awk -v a="$user" -v b="$sys" 'BEGIN { print a + b }') - - - -"
        ;;
    esac
    made=$(eval "$expect")
    [ "$made" = ok ] || { echo "$case round $round: $cmd left a wrong destination ($made)" >&2; exit 1; }
    echo "$round $cmd $line $warmed" >>"$results/$case.tsv"
  done
}

# rotate ROUND WORDS...: the words, rotated left by ROUND.
rotate() {
  local r=$1
  shift
  local n=$# i
  local -a w=("$@")
  for ((i = 0; i < n; i++)); do printf '%s ' "${w[$(((i + r) % n))]}"; done
}

copy_case() {
  local case=$1 src=$2 prepare=$3 expect=$4
  shift 4
  local r
  for ((r = 0; r < rounds; r++)); do
    # shellcheck disable=SC2046
    copy_round "$case" "$r" "$src" "$prepare" "$expect" $(rotate "$r" "$@")
  done
}

fresh='rm -rf "$dst" && mkdir "$dst"'
same_count() { [ "$(find "$data/wdst" -maxdepth 1 -type f | wc -l)" -eq "$(find "$1" -maxdepth 1 -type f | wc -l)" ] && echo ok || echo "$(find "$data/wdst" -maxdepth 1 -type f | wc -l) files"; }

# SORVEL_BENCH_TABLE_ONLY=1 prints the table of the rounds kept from the last run.
table_only=${SORVEL_BENCH_TABLE_ONLY:-}
for c in $cases; do
  [ -z "$table_only" ] || break
  case $c in
    b1) make_b1; copy_case b1 "$data/b1" "$fresh" 'same_count "$src"' window driver cp cp_sync ;;
    b2) make_b2; copy_case b2 "$data/b2" "$fresh" 'same_count "$src"' window driver cp cp_sync ;;
    mixed) make_mixed; copy_case mixed "$data/mixed" "$fresh" 'same_count "$src"' window driver cp cp_sync ;;
    b3)
      make_b3 b3 500
      # Only the copies of the run before are taken away: each copy lands on [501].
      copy_case b3 "$data/b3" 'dst=$data/b3dst; rm -f "$dst"/*"[501]".dat' \
        '[ "$(ls "$data/b3dst" | grep -c "\[501\]")" -eq 100 ] && echo ok || echo "no [501] copies"' window driver
      ;;
    b3full)
      make_b3 b3full 999
      copy_case b3full "$data/b3" 'dst=$data/b3fulldst' \
        '[ "$(ls -f "$data/b3fulldst" | wc -l)" -eq 100002 ] && echo ok || echo "names added"' window driver
      ;;
    list1m) make_list1m ;;
    *) echo "unknown case $c" >&2; exit 1 ;;
  esac
done

# --- a million files ---------------------------------------------------------------------------

list_rounds=${SORVEL_BENCH_LIST_ROUNDS:-3}
if [ -z "$table_only" ] && [[ " $cases " == *" list1m "* ]]; then
  folder=$data/list1m/files
  for ((r = 0; r < list_rounds; r++)); do
    for cmd in $(rotate "$r" window ls); do
      if [ "$cmd" = ls ]; then
        read -r wall _ _ rss < <("$timed" sh -c 'exec ls -1 "$0" >/dev/null' "$folder")
        echo "$r ls $wall $rss - - -" >>"$results/list1m.tsv"
      else
        out=$results/list1m.probe
        printf '[Sorvel]\nPath=%s\n' "$data/list1m" >"$app/bin/Sorvel.ini"
        env QT_QPA_PLATFORM="$qpa" QT_PLUGIN_PATH="$plugins" QT_QPA_GENERIC_PLUGINS=sorvel_bench \
            SORVEL_BENCH_OUT="$out" SORVEL_BENCH_MODE=open SORVEL_BENCH_OPEN="$folder" \
            SORVEL_BENCH_FILES=1000000 \
            XDG_RUNTIME_DIR="$app/run" XDG_CONFIG_HOME="$app/config" HOME="$app/home" LANG=C.UTF-8 \
            timeout 900 "$app/bin/Sorvel" >/dev/null 2>"$out.stderr"
        [ "$(val "$out" listed)" = 1000000.000 ] || { echo "the window did not list the folder:" >&2; cat "$out" "$out.stderr" >&2; exit 1; }
        cat "$out" >>"$results/list1m.probe-all"
        echo "$r window $(val "$out" open_ms) $(val "$out" peak_rss_kib) $(val "$out" gap_ms) $(val "$out" select_ms) -" >>"$results/list1m.tsv"
      fi
    done
  done
fi

# --- table -------------------------------------------------------------------------------------

# summary CASE CMD COLUMN: median (min–max) of one column of one command's rounds.
# Sorts a[1..n] (mawk has no asort).
sorter='function isort(a, n,   i, j, t) { for (i = 2; i <= n; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t } }'
summary() {
  awk -v cmd="$2" -v col="$3" "$sorter"'$2 == cmd && $col != "-" { v[++n] = $col + 0 }
    END {
      if (n == 0) { print "–"; exit }
      isort(v, n); m = (n % 2) ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
      printf "%.1f (%.1f–%.1f)", m, v[1], v[n]
    }' "$results/$1.tsv"
}
# ratio CASE A B: ratio of medians of wall times, with the min–max of the per-round ratios.
ratio() {
  awk -v a="$2" -v b="$3" "$sorter"'
    $2 == a { x[$1] = $3 } $2 == b { y[$1] = $3 }
    END {
      for (r in x) if (r in y) { n++; xs[n] = x[r]; ys[n] = y[r]; q[n] = x[r] / y[r] }
      if (n == 0) { print "–"; exit }
      isort(xs, n); isort(ys, n); isort(q, n)
      mx = (n % 2) ? xs[(n + 1) / 2] : (xs[n / 2] + xs[n / 2 + 1]) / 2
      my = (n % 2) ? ys[(n + 1) / 2] : (ys[n / 2] + ys[n / 2 + 1]) / 2
      printf "%.2f (%.2f–%.2f)", mx / my, q[1], q[n]
    }' "$results/$1.tsv"
}
maxcol() { awk -v cmd="$2" -v col="$3" '$2 == cmd && $col != "-" && $col + 0 > m { m = $col + 0 } END { printf "%.1f", m }' "$results/$1.tsv"; }
warmed() { awk '$NF == 1 { s++ } END { print s + 0 }' "$results/$1.tsv"; }
short() { awk '$NF == 2 { s++ } END { print s + 0 }' "$results/$1.tsv"; }

echo "Window on $qpa; $rounds rounds per copy case, order rotated; times in ms, median (min–max)."
echo
echo "| Case | Window run | Driver | cp + sync -f | cp | Window / (cp + sync -f) | Window / cp | Window / driver | Window CPU | Driver CPU | cp + sync -f CPU | cp CPU | Longest gap | Longest unpainted | Longest unpainted in a large file |"
echo "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|"
for c in b1 b2 mixed b3 b3full; do
  [[ " $cases " == *" $c "* ]] || continue
  case $c in
    b1) label="B1: one 1 GiB file" ;;
    b2) label="B2: 10,000 × 4 KiB" ;;
    mixed) label="Mixed: 2,000 files, 2 GiB" ;;
    b3) label="100 files, names taken to [500]" ;;
    b3full) label="100 files, all 999 taken" ;;
  esac
  echo "| $label | $(summary $c window 3) | $(summary $c driver 3) | $(summary $c cp_sync 3) | $(summary $c cp 3) | $(ratio $c window cp_sync) | $(ratio $c window cp) | $(ratio $c window driver) | $(summary $c window 4) | $(summary $c driver 4) | $(summary $c cp_sync 4) | $(summary $c cp 4) | $(maxcol $c window 5) | $(maxcol $c window 6) | $(maxcol $c window 7) |"
done
for c in b1 b2 mixed b3 b3full; do
  [[ " $cases " == *" $c "* ]] || continue
  echo "$c: select-all before Start $(summary $c window 8) ms; sources read in again before $(warmed $c) commands, not all resident before $(short $c)."
done
if [[ " $cases " == *" list1m "* ]]; then
  echo
  echo "| 1,000,000 files | Window | ls -1 | Ratio | Target |"
  echo "|---|---|---|---|---|"
  echo "| list, sort, show (ms) | $(summary list1m window 3) | $(summary list1m ls 3) | $(ratio list1m window ls) | |"
  echo "| peak memory (KiB) | $(summary list1m window 4) | $(summary list1m ls 4) | $(awk '$2 == "window" { w = ($4 > w) ? $4 : w } $2 == "ls" { l = ($4 > l) ? $4 : l } END { printf "%.2f", w / l }' "$results/list1m.tsv") (largest of each) | ≤ 1.2 × ls -1 |"
  echo "| longest event-loop gap (ms) | $(summary list1m window 5) | | | < 100 ms |"
  echo "| select all + capture + count (ms) | $(summary list1m window 6) | | | < 50 ms |"
fi
