#!/usr/bin/env bash
# One copy run as a Windows user walks it: the zip that scripts/package-windows.sh makes,
# unpacked into a folder of its own, started under wine on Xvfb and driven with real input
# events. Select all files of the saved source folder, type the destination, press Start, check
# the copies, close with Ctrl+Q and check the settings file beside Sorvel.exe: code page 932, the
# lines the run did not change kept byte for byte.
#   wine_copy_road.sh BUILD PROBE_PLUGIN
# Where the controls lie is read from the running window through the widget probe plugin, as on
# Linux; every step waits for what it caused instead of sleeping.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?usage: $0 BUILD PROBE_PLUGIN}" && pwd)
probe_plugin=$2
shots=${SORVEL_SCREENSHOTS:-}
road=wine_copy_road
wait_seconds=120
# shellcheck source=road.sh
source "$(dirname "$0")/road.sh"

if [ "${SORVEL_E2E_INNER:-}" != 1 ]; then
  command -v xvfb-run >/dev/null || { echo "SKIP: xvfb-run is not installed"; exit 77; }
  for tool in xdotool unzip iconv wine; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
  done
  rerun_under_xvfb "$0" "$@"
fi
road_started

work=$(mktemp -d)
pid=
# A prefix of its own under a Japanese locale, so that the ANSI code page is 932; no Mono or
# Gecko, whose installers would ask on the display.
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=ja_JP.UTF-8
fail() {
  echo "FAIL: $*"
  [ -s "${probe:-}" ] && { echo "--- controls as last seen:"; cat "$probe"; }
  shot fail
  exit 1
}
cleanup() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$repo/scripts/package-windows.sh" "$build" "$work/out" >"$work/made.txt" || fail "packaging ended with $?"
zip_file=$(sed -n '1p' "$work/made.txt")
mkdir -p "$WINEPREFIX"
wineserver -p || true
wine wineboot >/dev/null 2>&1 || fail "wineboot ended with $?"
wine reg add 'HKCU\Software\Wine' /v Version /d win10 /f >/dev/null 2>&1

drive_c=$WINEPREFIX/drive_c
(cd "$drive_c" && unzip -q "$zip_file")
app=$drive_c/Sorvel
[ -f "$app/Sorvel.exe" ] || fail "the zip has no Sorvel\\Sorvel.exe"
src=$drive_c/写真/2024
dest=$drive_c/dest
mkdir -p "$src" "$dest"
printf 'first'  > "$src/a.jpg"
printf 'second' > "$src/b.jpg"
printf 'third'  > "$src/メモ.txt"

# The settings file as Windows programs write it: code page 932, CRLF. A section the program does
# not know and the separator stay as they are; the source folder is restored from it at start.
ini=$app/Sorvel.ini
printf '[Sorvel]\r\nPath=C:\\写真\\2024\r\n[DirectlySeparater]\r\nDirectlySeparater=_\r\n[メモ]\r\n備考=表示と保存\r\n' |
  iconv -f UTF-8 -t CP932 > "$ini"
kept_lines=("Path=C:\\写真\\2024" "DirectlySeparater=_" "[メモ]" "備考=表示と保存")

# The probe lies beside the unpacked program, where its qt.conf has Qt look for plugins; wine
# leaves the QT_ variables out of the environment, so it is named by the -plugin argument.
probe=$work/controls.tsv
mkdir -p "$app/generic"
cp "$probe_plugin" "$app/generic/"
SORVEL_PROBE_OUT=$(winepath -w "$probe") wine "$app/Sorvel.exe" -plugin sorvel_probe & pid=$!

# A real click in the middle of the control, at its place on the screen.
click() {
  local line x y w h origin
  line=$(control "$1")
  [ -n "$line" ] || fail "no control $1"
  IFS=$'\t' read -r _ x y w h _ <<<"$line"
  origin=$(field 'frm_Main#origin' 8)
  xdotool mousemove $((${origin%,*} + x + w / 2)) $((${origin#*,} + y + h / 2)) click 1
}

wait_for frm_Main 6 1 "the window"
wid=$(timeout 60 xdotool search --sync --onlyvisible --name '^Sorvel$' | head -n1) || fail "no window on the display"
xdotool windowfocus --sync "$wid" || true
wait_for 'bar_StatusBar_01_Panel(3)' 8 "Files : 0 / 3" "the source folder restored at start"
wait_for 'frm_Main#origin' 6 1 "the window's place"

click 'fil_File_01#0'
wait_for 'bar_StatusBar_01_Panel(3)' 8 "Files : 1 / 3" "a click on the first file"
xdotool key ctrl+a
wait_for 'bar_StatusBar_01_Panel(3)' 8 "Files : 3 / 3" "Ctrl+A in the file list"
shot selected

click cmb_DirTo
xdotool key ctrl+a
# xdotool types non-ASCII text unreliably, so the typed destination is ASCII.
xdotool type --delay 30 'C:\dest'
wait_for cmb_DirTo 8 'C:\dest' "the typed destination"
xdotool key Tab
shot destination

click cmd_Start
wait_for_copies "$dest" 3 1200
# The added directory string: the components of "C:\写真\2024" split at "\" and joined by "_",
# the drive's ":" made "_" as no file name may hold it, put before the base name.
prefix=C__写真_2024
for name in a.jpg b.jpg メモ.txt; do
  [ -f "$dest/$prefix$name" ] || fail "no copy $prefix$name among: ${copies[*]}"
  cmp -s "$src/$name" "$dest/$prefix$name" || fail "copy of $name differs"
done
wait_for cmd_Start 6 1 "Start back after the run"

xdotool windowfocus --sync "$wid" key ctrl+q || xdotool key ctrl+q
for _ in $(seq 600); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "Ctrl+Q did not close the program"
wait "$pid" || fail "the program ended with status $?"
pid=

# Read as code page 932; each kept line must be there in the bytes it was written with.
iconv -f CP932 -t UTF-8 "$ini" > "$work/ini.txt" || fail "the settings file is not code page 932"
tr -d '\r' < "$work/ini.txt" > "$work/ini.lf"
grep -qxF 'DirTo=C:\dest' "$work/ini.lf" || fail "settings: destination not saved: $(cat "$work/ini.lf")"
grep -qxF 'DirTo1=C:\dest' "$work/ini.lf" || fail "settings: destination not entered into its history"
for line in "${kept_lines[@]}"; do
  bytes=$(printf '%s\r' "$line" | iconv -f UTF-8 -t CP932)
  LC_ALL=C grep -qxF "$bytes" "$ini" || fail "settings: the line '$line' was not kept as it was"
done
echo "wine copy road: ${#copies[@]} copies (${copies[*]}), settings saved in code page 932"
