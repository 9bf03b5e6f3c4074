#!/usr/bin/env bash
# A saved source folder on a mount that does not answer (a FUSE server stopped with SIGSTOP, as a
# dead NFS or FUSE server behaves) must not hold up the start: the window shows within a second
# with the lists at their fallback, and they move to the saved folder once the mount answers.
# Usage: hung_mount.sh SORVEL_EXE WIDGET_PROBE_PLUGIN  (as root: a private mount namespace)
set -euo pipefail
exe=$1
probe_plugin=$2
if [ -z "${SORVEL_IN_NAMESPACE:-}" ]; then
  [ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root for a private mount namespace"; exit 77; }
  for tool in fusefat mkfs.fat unshare; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (apt-get install fusefat dosfstools)"; exit 77; }
  done
  [ -c /dev/fuse ] || { echo "SKIP: no /dev/fuse here"; exit 77; }
  unshare -m true 2>/dev/null || { echo "SKIP: unshare -m is refused here"; exit 77; }
  SORVEL_IN_NAMESPACE=1 exec unshare -m --propagation private bash "$0" "$@"
fi

work=$(mktemp -d)
cleanup() {
  kill -9 "${pid:-}" 2>/dev/null || true
  kill -CONT "${server:-}" 2>/dev/null || true
  umount -l "$work/mnt" 2>/dev/null || true
  kill -9 "${server:-}" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL ($phase): $*"; exit 1; }
export XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=offscreen
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$work/mnt" "$work/app" "$work/start"
cp "$exe" "$work/app/Sorvel"
echo start > "$work/start/here.txt"
truncate -s 8M "$work/fat.img"
mkfs.fat "$work/fat.img" >/dev/null
probe=$work/controls.tsv
shown() { awk -F'\t' '$1 == "frm_Main" && $6 == 1 { found = 1 } END { exit !found }' "$probe" 2>/dev/null; }

for phase in never_answers answers_later; do
  fusefat -f -o rw+ "$work/fat.img" "$work/mnt" >/dev/null 2>&1 & server=$!
  for _ in $(seq 50); do mountpoint -q "$work/mnt" && break; sleep 0.1; done
  mountpoint -q "$work/mnt" || { echo "SKIP: fusefat could not mount here"; exit 77; }
  mkdir -p "$work/mnt/saved"
  echo saved > "$work/mnt/saved/photo.txt"
  printf '[Sorvel]\nPath=%s\n' "$work/mnt/saved" > "$work/app/Sorvel.ini"
  kill -STOP "$server"
  rm -f "$probe"
  start=$(date +%s%N)
  (cd "$work/start" && exec env QT_PLUGIN_PATH="$(dirname "$(dirname "$probe_plugin")")" \
     QT_QPA_GENERIC_PLUGINS=sorvel_probe SORVEL_PROBE_OUT="$probe" "$work/app/Sorvel") 2>/dev/null & pid=$!
  # The start waits for the mount 200 ms at most; a start that waits on it never shows while the
  # server is stopped, so the bound leaves room for a machine loaded by parallel tests.
  for _ in $(seq 500); do shown && break; sleep 0.02; done
  shown_ms=$(( ($(date +%s%N) - start) / 1000000 ))
  shown || fail "no window after ${shown_ms} ms"
  [ "$shown_ms" -lt 5000 ] || fail "the window took ${shown_ms} ms to show"
  want=$work/start
  if [ "$phase" = answers_later ]; then
    kill -CONT "$server"
    sleep 1.5
    want=$work/mnt/saved
  fi
  kill -TERM "$pid"
  status=0
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "the program did not end within 10 s of SIGTERM"
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
  grep -qx "Path=$want" "$work/app/Sorvel.ini" || { cat "$work/app/Sorvel.ini"; fail "the lists were not at $want"; }
  echo "$phase: window after ${shown_ms} ms, lists at $want"
  kill -CONT "$server" 2>/dev/null || true
  umount "$work/mnt" 2>/dev/null || umount -l "$work/mnt"
  wait "$server" 2>/dev/null || true
done
