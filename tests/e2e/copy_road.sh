#!/usr/bin/env bash
# The road of one copy run as a user walks it: the real program, copied beside a settings file,
# under Xvfb, driven with real input events. Select all files of the source folder, type the
# destination, press Start, check the copies on disk, close with Ctrl+Q and check the settings.
#
# Where the controls lie is read from the running window: the widget probe plugin (argument 2),
# loaded through Qt's own QT_QPA_GENERIC_PLUGINS, writes each named control's place and text.
# Every step waits for what it caused instead of sleeping, so a loaded machine only slows it.
set -euo pipefail
exe=$1
probe_plugin=$2
shots=${SORVEL_SCREENSHOTS:-}
road=copy_road
# shellcheck source=road.sh
source "$(dirname "$0")/road.sh"

if [ "${SORVEL_E2E_INNER:-}" != 1 ]; then
  for tool in xvfb-run xdotool; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
  done
  rerun_under_xvfb "$0" "$@"
fi
road_started

work=$(mktemp -d)
pid=
fail() {
  echo "FAIL: $*"
  [ -s "${probe:-}" ] && { echo "--- controls as last seen:"; cat "$probe"; }
  shot fail
  exit 1
}
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config HOME=$work/home LANG=C.UTF-8
mkdir -m 700 "$XDG_RUNTIME_DIR" && mkdir -p "$work/home"

src=$work/写真/2024
# xdotool types non-ASCII text unreliably, so the typed destination is ASCII.
dest=$work/dest
mkdir -p "$src" "$dest" "$work/app"
printf 'first'  > "$src/a.jpg"
printf 'second' > "$src/b.jpg"
printf 'third'  > "$src/メモ.txt"
cp "$exe" "$work/app/Sorvel"
ini=$work/app/Sorvel.ini
cat > "$ini" <<INI
[Sorvel]
Path=$src
[DirectlySeparater]
DirectlySeparater=_
INI

probe=$work/controls.tsv
QT_PLUGIN_PATH=$(dirname "$(dirname "$probe_plugin")") QT_QPA_GENERIC_PLUGINS=sorvel_probe \
  SORVEL_PROBE_OUT=$probe "$work/app/Sorvel" & pid=$!
wid=$(timeout 60 xdotool search --sync --onlyvisible --name '^Sorvel$' | head -n1) || fail "no window"
# The window class is the one the desktop entry names (StartupWMClass), so docks group it.
xdotool search --class '^Sorvel$' | grep -qx "$wid" || fail "the window's class is not Sorvel"

# A real click in the middle of the control, in the window's own pixels.
click() {
  local line x y w h
  line=$(control "$1")
  [ -n "$line" ] || fail "no control $1"
  IFS=$'\t' read -r _ x y w h _ <<<"$line"
  xdotool mousemove --window "$wid" $((x + w / 2)) $((y + h / 2)) click 1
}

# No window manager runs here: size the window ourselves and give it the focus.
xdotool windowmove "$wid" 0 0 windowsize --sync "$wid" 1100 900
xdotool windowfocus --sync "$wid"
wait_for frm_Main 4 1100 "the window's new size"
wait_for 'bar_StatusBar_01_Panel(3)' 8 "Files : 0 / 3" "the source folder restored at start"

click 'fil_File_01#0'
wait_for 'bar_StatusBar_01_Panel(3)' 8 "Files : 1 / 3" "a click on the first file"
xdotool key ctrl+a
wait_for 'bar_StatusBar_01_Panel(3)' 8 "Files : 3 / 3" "Ctrl+A in the file list"
shot selected

click cmb_DirTo
xdotool key ctrl+a
xdotool type --delay 20 "$dest"
wait_for cmb_DirTo 8 "$dest" "the typed destination"
xdotool key Tab
shot destination

click cmd_Start
wait_for_copies "$dest" 3 600
# The added directory string: the source folder's components joined by the separator "_" (the
# empty component before the first "/" included), put before the base name.
prefix=$(printf '%s' "$src" | tr '/' '_')
for name in a.jpg b.jpg メモ.txt; do
  [ -f "$dest/$prefix$name" ] || fail "no copy $prefix$name among: ${copies[*]}"
  cmp -s "$src/$name" "$dest/$prefix$name" || fail "copy of $name differs"
done
wait_for cmd_Start 6 1 "Start back after the run"

xdotool windowfocus --sync "$wid" key ctrl+q
for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "Ctrl+Q did not close the program"
wait "$pid" || fail "the program ended with status $?"
pid=

grep -qxF "Path=$src" "$ini" || fail "settings: source folder not saved"
grep -qxF "DirTo=$dest" "$ini" || fail "settings: destination not saved"
grep -qxF "DirTo1=$dest" "$ini" || fail "settings: destination not entered into its history"
grep -qxF "DirectlySeparater=_" "$ini" || fail "settings: separator lost"
echo "copy road: ${#copies[@]} copies (${copies[*]}), settings saved"
