#!/usr/bin/env bash
# The command line of the real program. Argument 1 is the program, which is copied into a private
# folder beside a lower-case link to it, or a folder that already holds "Sorvel" and "sorvel"
# (an unpacked package), used in place. Argument 2 is the widget probe plugin, which tells what
# the file list shows and selects.
#
# --help and --version answer without a display; so does a wrong option; without a display the
# program says so in one line and ends with status 1. On the offscreen platform: files given are
# selected as a drop selects them, a folder given first is opened, and with no argument the
# program starts from its settings file, "Sorvel.ini" although started as "sorvel"; a second
# start hands its files to the running instance; Help, which has nothing to open the page with
# there, names the page it found.
set -euo pipefail
program=$1
probe_plugin=$2

work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  [ -s "${probe:-}" ] && { echo "--- controls as last seen:"; cat "$probe"; }
  exit 1
}
export XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config HOME=$work/home LANG=C.UTF-8
mkdir -m 700 "$XDG_RUNTIME_DIR" && mkdir -p "$work/home"

# Where Help finds the page: in the installation's data folder, or beside a portable copy.
if [ -d "$program" ]; then
  bin=$program
  help_page=$(cd "$bin/../share/sorvel" && pwd)/Sorvel.html
else
  bin=$work/app
  mkdir -p "$bin"
  cp "$program" "$bin/Sorvel"
  ln -s Sorvel "$bin/sorvel"
  cp "$(dirname "$program")/Sorvel.html" "$bin/"
  help_page=$bin/Sorvel.html
fi
[ -x "$bin/sorvel" ] || fail "no sorvel command in $bin"

# Without a display: no DISPLAY, no WAYLAND_DISPLAY, Qt's default platform.
headless() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@"; }
expect_status() {
  local want=$1 what=$2
  shift 2
  status=0
  headless "$@" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" -eq "$want" ] || fail "$what: status $status, not $want; stderr: $(cat "$work/err")"
}

expect_status 0 "--version" "$bin/sorvel" --version
[ "$(cat "$work/out")" = "Sorvel 2.0.0" ] || fail "--version printed '$(cat "$work/out")'"
expect_status 0 "-v" "$bin/sorvel" -v
[ "$(cat "$work/out")" = "Sorvel 2.0.0" ] || fail "-v printed '$(cat "$work/out")'"
expect_status 0 "--help" "$bin/sorvel" --help
# Japanese throughout, and the argument's description in the options' column.
grep -q 'Usage:\|Options:\|Arguments:' "$work/out" && fail "--help mixes English headings: $(cat "$work/out")"
grep -qF '  パス           選ぶ' "$work/out" || fail "--help does not align the argument: $(cat "$work/out")"
for word in --help --version "$bin/sorvel"; do
  grep -qF -- "$word" "$work/out" || fail "--help does not name $word: $(cat "$work/out")"
done
expect_status 1 "a wrong option" "$bin/sorvel" --no-such-option
grep -qF "no-such-option" "$work/err" || fail "a wrong option is not named: $(cat "$work/err")"
expect_status 1 "no display" "$bin/sorvel"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "no display: not one line but: $(cat "$work/err")"
grep -q DISPLAY "$work/err" || fail "no display: the line does not say why: $(cat "$work/err")"
expect_status 1 "no display, with a file" "$bin/sorvel" "$work/out"
# A display named but not there: Qt says why, the program ends with 1 instead of aborting.
unreachable=:$((4000 + RANDOM % 1000))
[ ! -e "/tmp/.X11-unix/X${unreachable#:}" ] || unreachable=:3999
expect_status 1 "a display that is not there" env DISPLAY=$unreachable "$bin/sorvel"
[ "$(tail -n1 "$work/err" | cut -c1-7)" = "Sorvel:" ] ||
  fail "a display that is not there: no line of the program's own: $(cat "$work/err")"

# A source folder with a file whose name begins with "-", and another folder.
src=$work/写真
other=$work/other
saved=$work/saved
mkdir -p "$src" "$other" "$saved"
for name in a.jpg b.jpg -n.txt メモ.txt; do printf x >"$src/$name"; done
printf x >"$other/x.txt"
printf x >"$other/y.txt"
printf x >"$saved/saved.txt"
# A name from an old archive: Latin-1, not UTF-8.
latin=$work/latin
latin_name=$(printf 'caf\351.txt')
mkdir -p "$latin"
printf x >"$latin/$latin_name"
printf x >"$latin/d.txt"
printf '[Sorvel]\nPath=%s\n' "$saved" >"$bin/Sorvel.ini"

probe=$work/controls.tsv
field() { awk -F'\t' -v n="$1" '$1 == n { print $8; exit }' "$probe" 2>/dev/null; }
# The program offscreen with the probe, started from the source folder with the arguments.
start() {
  rm -f "$probe"
  (cd "$src" && QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH=$(dirname "$(dirname "$probe_plugin")") \
    QT_QPA_GENERIC_PLUGINS=sorvel_probe SORVEL_PROBE_OUT=$probe exec "$bin/sorvel" "$@") &
  pid=$!
}
stop() {
  kill -9 "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
}
# Waits until the file list shows and selects what it should.
expect_list() {
  local what=$1 rows=$2 selected=$3
  for _ in $(seq 300); do
    [ "$(field 'fil_File_01#rows')" = "$rows" ] && [ "$(field 'fil_File_01#selected')" = "$selected" ] &&
      break
    kill -0 "$pid" 2>/dev/null || fail "$what: the program ended"
    sleep 0.1
  done
  [ "$(field 'fil_File_01#rows')" = "$rows" ] ||
    fail "$what: the file list shows '$(field 'fil_File_01#rows')', not '$rows'"
  [ "$(field 'fil_File_01#selected')" = "$selected" ] ||
    fail "$what: the file list selects '$(field 'fil_File_01#selected')', not '$selected'"
}
run_case() {
  local what=$1 rows=$2 selected=$3
  shift 3
  start "$@"
  expect_list "$what" "$rows" "$selected"
  [ "$(field 'frm_Main#icon')" = "16,22,24,32,48,64,128,256" ] ||
    fail "$what: the window's icon comes in '$(field 'frm_Main#icon')'"
  stop
  echo "ok: $what"
}

run_case "no argument: the saved source folder" "saved.txt" ""
run_case "files, relative, one after --" "-n.txt/a.jpg/b.jpg/メモ.txt" "-n.txt/メモ.txt" -- -n.txt メモ.txt
run_case "files from another folder" "x.txt/y.txt" "y.txt" "$other/y.txt"
run_case "a folder, then a file" "x.txt/y.txt" "x.txt" "$other" "$other/x.txt"
run_case "a folder alone" "x.txt/y.txt" "" "$other/"
run_case "a missing file: nothing moves, nothing selected" "saved.txt" "" "$work/none.txt"
run_case "a name that is not UTF-8 names its file" "café.txt/d.txt" "café.txt" "$latin/$latin_name"

# A second start with a file while one runs: it ends at once and the running window selects it.
start
expect_list "the first instance" "saved.txt" ""
status=0
(cd "$src" && QT_QPA_PLATFORM=offscreen timeout 10 "$bin/sorvel" "$other/y.txt") || status=$?
[ "$status" -eq 0 ] || fail "a second start with a file ended with status $status"
expect_list "a file handed to the running instance" "x.txt/y.txt" "y.txt"
stop
echo "ok: a second start hands its files to the running instance"

# Help, chosen by the probe: offscreen nothing can open the page, so the message names it.
rm -f "$probe"
QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH=$(dirname "$(dirname "$probe_plugin")") \
  QT_QPA_GENERIC_PLUGINS=sorvel_probe SORVEL_PROBE_OUT=$probe SORVEL_PROBE_TRIGGER=mnu_Help_Help \
  "$bin/sorvel" & pid=$!
for _ in $(seq 300); do
  field qt_msgbox_label | grep -qF "$help_page" && break
  kill -0 "$pid" 2>/dev/null || fail "Help: the program ended"
  sleep 0.1
done
field qt_msgbox_label | grep -qF "$help_page" ||
  fail "Help: the message does not name $help_page: '$(field qt_msgbox_label)'"
kill -9 "$pid"
wait "$pid" 2>/dev/null || true
pid=
echo "ok: Help names the page it could not open, $help_page"
echo "command line: all cases passed"
