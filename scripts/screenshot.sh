#!/usr/bin/env bash
# Takes docs/window.png: the built program (build/bin/Sorvel) under the openbox window manager on
# a virtual display, started with two files of a sample folder, so the title bar shows its icon.
# Needs xvfb, xauth, openbox, xdotool and imagemagick.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${SORVEL_SHOT_INNER:-}" != 1 ]; then
  export SORVEL_SHOT_INNER=1
  exec xvfb-run -a -s "-screen 0 800x600x24" bash "$0" "$@"
fi
# A short fixed folder, so the picture shows a path a reader can follow.
work=/tmp/sorvel-screenshot
rm -rf "$work"
mkdir -p "$work"
wm=
app=
trap '[ -n "$app" ] && kill "$app" 2>/dev/null; [ -n "$wm" ] && kill "$wm" 2>/dev/null; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config HOME=$work/home LANG=C.UTF-8
mkdir -m 700 "$XDG_RUNTIME_DIR" && mkdir -p "$work/home" "$work/写真/2024"
for name in IMG_0001.jpg IMG_0002.jpg IMG_0003.jpg メモ.txt; do printf x >"$work/写真/2024/$name"; done

openbox & wm=$!
sleep 1
build/bin/Sorvel "$work/写真/2024/IMG_0001.jpg" "$work/写真/2024/IMG_0003.jpg" & app=$!
xdotool search --sync --onlyvisible --name '^Sorvel$' >/dev/null
sleep 2
mkdir -p docs
import -window root docs/window.png
echo "docs/window.png"
