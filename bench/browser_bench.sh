#!/usr/bin/env bash
# Makes a folder of 100,000 files and times the source browser on it beside `ls -1`.
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-100000}
[ -x build/bin/browser_bench ] || { cmake -S . -B build -G Ninja >/dev/null && cmake --build build --target browser_bench; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/files"
# Mixed names: numbers to order by value, upper and lower case, a few hidden and Japanese ones.
seq 1 "$count" | awk '{
  m = $1 % 4
  if (m == 0) printf "IMG_%d.jpg\n", $1
  else if (m == 1) printf "doc %d final.TXT\n", $1
  else if (m == 2) printf "写真_%d.png\n", $1
  else if ($1 % 1000 == 3) printf ".hidden_%d\n", $1
  else printf "data-%06d.bin\n", $1
}' | (cd "$work/files" && tr '\n' '\0' | xargs -0 touch)
ls -1 "$work/files" >/dev/null  # warm the cache for both sides alike
QT_QPA_PLATFORM=offscreen build/bin/browser_bench "$work/files" 5
