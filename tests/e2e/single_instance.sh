#!/usr/bin/env bash
# A second start while one instance runs must end at once with status 0 and show nothing.
set -euo pipefail
exe=$1
work=$(mktemp -d)
trap 'kill -9 "${first:-}" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=offscreen
mkdir -m 700 "$XDG_RUNTIME_DIR"
cp "$exe" "$work/Sorvel"

"$work/Sorvel" & first=$!
for _ in $(seq 50); do [ -e "$XDG_RUNTIME_DIR/Sorvel.lock" ] && break; sleep 0.1; done
[ -e "$XDG_RUNTIME_DIR/Sorvel.lock" ] || { echo "first instance took no lock"; exit 1; }

start=$(date +%s%N)
status=0
timeout 10 "$work/Sorvel" 2>"$work/second.err" || status=$?
elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$status" -eq 0 ] || { echo "second instance exited with $status"; exit 1; }
! grep -q 'ロック' "$work/second.err" || { echo "second instance reported the lock"; exit 1; }
kill -0 "$first" || { echo "first instance died"; exit 1; }
[ "$elapsed_ms" -lt 5000 ] || { echo "second instance took ${elapsed_ms} ms"; exit 1; }

# A lock left by a killed instance must not keep the program from starting.
kill -9 "$first"; wait "$first" 2>/dev/null || true
"$work/Sorvel" & first=$!
sleep 1
kill -0 "$first" || { echo "a stale lock kept the program from starting"; exit 1; }
echo "single instance: second start ended in ${elapsed_ms} ms with status 0"
