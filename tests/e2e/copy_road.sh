#!/usr/bin/env bash
# The road of one copy run as a user walks it: the real program, copied beside a settings file,
# under Xvfb, driven with real input events. Select all files of the source folder, type the
# destination, press Start, check the copies on disk, close with Ctrl+Q and check the settings.
set -euo pipefail
exe=$1
shots=${SORVEL_SCREENSHOTS:-}

if [ "${SORVEL_E2E_INNER:-}" != 1 ]; then
  for tool in xvfb-run xdotool; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
  done
  export SORVEL_E2E_INNER=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi

work=$(mktemp -d)
pid=
fail() {
  echo "FAIL: $*"
  if [ -n "$shots" ]; then mkdir -p "$shots" && import -window root "$shots/e2e_copy_road_fail.png" || true; fi
  exit 1
}
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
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

"$work/app/Sorvel" & pid=$!
wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Sorvel$' | head -n1) || fail "no window"
# No window manager runs here: place and size the window ourselves, then give it the focus.
xdotool windowmove "$wid" 0 0 windowsize --sync "$wid" 1100 900
xdotool windowfocus --sync "$wid"
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$wid")"
[ "$WIDTH" -ge 1000 ] || fail "window not resized (width $WIDTH)"

click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; sleep 0.2; }
shot() { [ -z "$shots" ] || { mkdir -p "$shots"; import -window root "$shots/e2e_copy_road_$1.png" || true; }; }

# Positions follow the window's layout at 15 twips per pixel below a menu bar of about 20 pixels:
# the file list fills the lower right quarter, the destination box spans the row above the lists,
# and Start sits at the left of the naming block.
menu=20
click $((WIDTH * 3 / 4)) $((HEIGHT - 150))                  # a file in the file list
xdotool key ctrl+a
shot selected
click $((WIDTH * 6 / 10)) $((menu + (100 + 3585 + 105 + 150) / 15))   # cmb_DirTo
xdotool key ctrl+a
xdotool type --delay 20 "$dest"
xdotool key Tab
shot destination
click $(((100 + 105 + 420 + 900) / 15)) $((menu + (100 + 1155 + 1995 + 165) / 15))  # cmd_Start

for _ in $(seq 50); do
  [ "$(find "$dest" -type f | wc -l)" -ge 3 ] && break
  sleep 0.2
done
shot copied
mapfile -t copies < <(cd "$dest" && ls -1)
[ "${#copies[@]}" -eq 3 ] || fail "expected 3 copies, found ${#copies[@]}: ${copies[*]:-}"
# The added directory string: the source folder's components joined by the separator "_" (the
# empty component before the first "/" included), put before the base name.
prefix=$(printf '%s' "$src" | tr '/' '_')
for name in a.jpg b.jpg メモ.txt; do
  [ -f "$dest/$prefix$name" ] || fail "no copy $prefix$name among: ${copies[*]}"
  cmp -s "$src/$name" "$dest/$prefix$name" || fail "copy of $name differs"
done

xdotool windowfocus --sync "$wid" key ctrl+q
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "Ctrl+Q did not close the program"
wait "$pid" || fail "the program ended with status $?"
pid=

grep -qxF "Path=$src" "$ini" || fail "settings: source folder not saved"
grep -qxF "DirTo=$dest" "$ini" || fail "settings: destination not saved"
grep -qxF "DirTo1=$dest" "$ini" || fail "settings: destination not entered into its history"
grep -qxF "DirectlySeparater=_" "$ini" || fail "settings: separator lost"
echo "copy road: ${#copies[@]} copies (${copies[*]}), settings saved"
