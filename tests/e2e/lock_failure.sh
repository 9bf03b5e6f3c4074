#!/usr/bin/env bash
# A start whose single-instance lock cannot be taken for a reason other than another instance
# says why, on standard error and in a message box, and the program runs anyway.
# Usage: lock_failure.sh unwritable|full SORVEL_EXE WIDGET_PROBE_PLUGIN
set -euo pipefail
case_name=$1
exe=$2
probe_plugin=$3
work=$(mktemp -d)
trap 'kill -9 "${pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=offscreen
run=$work/run
mkdir -m 700 "$run" "$work/app"
cp "$exe" "$work/app/Sorvel"
fail() { echo "FAIL ($case_name): $*"; [ -s "$work/stderr" ] && cat "$work/stderr"; exit 1; }
probe=$work/controls.tsv
launch=(env XDG_RUNTIME_DIR="$run" QT_PLUGIN_PATH="$(dirname "$(dirname "$probe_plugin")")"
        QT_QPA_GENERIC_PLUGINS=sorvel_probe SORVEL_PROBE_OUT="$probe" "$work/app/Sorvel")

case $case_name in
  unwritable)
    [ "$(id -u)" -eq 0 ] && unshare -m true 2>/dev/null ||
      { echo "SKIP: an unwritable lock folder needs root and unshare -m (a read-only bind mount)"; exit 77; }
    # The folder keeps the owner and mode a runtime folder must have, on a read-only mount.
    unshare -m sh -c 'mount --bind "$0" "$0" && mount -o remount,bind,ro "$0" && exec "$@"' \
      "$run" "${launch[@]}" 2>"$work/stderr" & pid=$!
    ;;
  full)
    [ "$(id -u)" -eq 0 ] && unshare -m true 2>/dev/null ||
      { echo "SKIP: a full lock folder needs root and unshare -m (a private tmpfs)"; exit 77; }
    # A tmpfs of one page, filled: the lock file can be made but not written.
    unshare -m sh -c 'mount -t tmpfs -o size=4k,mode=700 tmpfs "$1" && shift &&
                      { dd if=/dev/zero of="$0/fill" bs=4096 count=4 2>/dev/null || true; } &&
                      exec "$@"' "$run" "$run" "${launch[@]}" 2>"$work/stderr" & pid=$!
    ;;
  *) echo "unknown case $case_name"; exit 2 ;;
esac

shown() { awk -F'\t' -v n="$1" '$1 == n && $6 == 1 { found = 1 } END { exit !found }' "$probe" 2>/dev/null; }
for _ in $(seq 100); do shown frm_Main && shown msg_LockFailure && break; sleep 0.1; done
shown frm_Main || fail "the program did not run on"
shown msg_LockFailure || fail "no message box said why"
grep -q 'ロックファイルを作れませんでした' "$work/stderr" || fail "standard error did not say why"
grep -q "$run/Sorvel.lock" "$work/stderr" || fail "standard error did not name the lock file"
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status"
grep -qx '\[DirTo\]' "$work/app/Sorvel.ini" || fail "the settings were not written at close"
echo "$case_name lock folder: reported ($(head -n2 "$work/stderr" | tail -n1)), the program ran"
