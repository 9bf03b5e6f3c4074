#!/usr/bin/env bash
# SIGTERM, SIGHUP and SIGINT close the real program as its close box does: the settings file is
# written once (also when the signal comes twice), what it held beyond the program's keys is kept,
# and the process ends with status 0.
# Usage: termination_signals.sh SORVEL_EXE WIDGET_PROBE_PLUGIN
set -euo pipefail
exe=$1
probe_plugin=$2
command -v strace >/dev/null || { echo "SKIP: strace is missing (apt-get install strace)"; exit 77; }
work=$(mktemp -d)
trap 'kill -9 "${tracer:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=offscreen
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir "$work/app"
cp "$exe" "$work/app/Sorvel"
fail() { echo "FAIL: $*"; exit 1; }

for sig in TERM HUP INT; do
  ini=$work/app/Sorvel.ini
  printf '[Sorvel]\nPath=%s\n[Mine]\nkeep=1\n' "$work/app" > "$ini"
  probe=$work/controls.tsv
  rm -f "$probe" "$work/trace"
  QT_PLUGIN_PATH=$(dirname "$(dirname "$probe_plugin")") QT_QPA_GENERIC_PLUGINS=sorvel_probe \
    SORVEL_PROBE_OUT=$probe strace -f -qq -e trace=rename,renameat,renameat2 -o "$work/trace" \
    "$work/app/Sorvel" & tracer=$!
  for _ in $(seq 100); do
    awk -F'\t' '$1 == "frm_Main" && $6 == 1 { found = 1 } END { exit !found }' "$probe" 2>/dev/null && break
    sleep 0.1
  done
  awk -F'\t' '$1 == "frm_Main" && $6 == 1 { found = 1 } END { exit !found }' "$probe" 2>/dev/null ||
    fail "SIG$sig: the window did not show"
  pid=$(pgrep -P "$tracer" | head -n1)
  [ -n "$pid" ] || fail "SIG$sig: no program under strace"
  kill -s "$sig" "$pid"
  [ "$sig" = TERM ] && kill -s "$sig" "$pid"
  status=0
  for _ in $(seq 100); do kill -0 "$tracer" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$tracer" 2>/dev/null && fail "SIG$sig: the program did not end within 10 s"
  wait "$tracer" || status=$?
  [ "$status" -eq 0 ] || fail "SIG$sig: the program ended with status $status"
  saves=$(grep -c 'Sorvel\.ini"' "$work/trace" || true)
  [ "$saves" -eq 1 ] || { cat "$work/trace"; fail "SIG$sig: the settings file was replaced $saves times"; }
  grep -qx 'keep=1' "$ini" || fail "SIG$sig: the settings file lost a key it held"
  grep -qx '\[DirTo\]' "$ini" || fail "SIG$sig: the settings were not written"
  grep -qx "Path=$work/app" "$ini" || fail "SIG$sig: the source folder was not written"
  ls -A "$work/app" | grep -q '\.tmp$' && fail "SIG$sig: a temporary file was left"
  echo "SIG$sig: window closed, settings written once, status 0"
done
