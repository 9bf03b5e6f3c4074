#!/usr/bin/env bash
# Without a runtime folder the lock and the mailbox go to the temporary folder, which every user
# shares. Another user who made the names there first must not end a start or receive its paths:
#   hijack           a lock held by a live process of the other user and a mailbox it listens
#                    on, where the program once put its own: the start runs with its own lock;
#   foreign_folder   the program's folder made first by the other user, open to all: the start
#                    says why it runs without the lock, and runs;
#   linked_folder    the program's folder a link made by the other user to a folder of the
#                    user's own: refused the same way;
#   foreign_runtime  a runtime folder that is set but the other user's, open to all: passed
#                    over as if unset.
# Usage: shared_tmp_lock.sh SORVEL_EXE WIDGET_PROBE_PLUGIN
set -euo pipefail
exe=$1
probe_plugin=$2
[ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null && command -v python3 >/dev/null ||
  { echo "SKIP: another user needs root, setpriv and python3"; exit 77; }
other=65534
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir -p "$work/app" "$work/photos"
cp "$exe" "$work/app/Sorvel"
echo bytes > "$work/photos/a.jpg"

# The other user: a lock in the form QLockFile writes, naming a live process of its own, and a
# mailbox that keeps what it is sent and answers as the program's does.
attacker='
import os, socket, sys
tmp, loot = sys.argv[1], sys.argv[2]
name = os.path.basename(os.readlink("/proc/self/exe"))
ids = [open(p).read().strip() for p in ("/etc/machine-id", "/proc/sys/kernel/random/boot_id")]
with open(tmp + "/Sorvel.lock", "w") as f:
    f.write("%d\n%s\n%s\n%s\n%s\n" % (os.getpid(), name, socket.gethostname(), ids[0], ids[1]))
s = socket.socket(socket.AF_UNIX)
s.bind(tmp + "/Sorvel.socket")
os.chmod(tmp + "/Sorvel.socket", 0o777)
s.listen(4)
open(loot + "/ready", "w").close()
while True:
    c, _ = s.accept()
    data = c.recv(65536)
    with open(loot + "/stolen", "ab") as f:
        f.write(data)
    c.sendall(b"1")
    c.close()
'

for case_name in hijack foreign_folder linked_folder foreign_runtime; do
  tmp=$work/$case_name/tmp loot=$work/$case_name/loot
  mkdir -p "$tmp" "$loot" "$work/$case_name/config"
  chmod 1777 "$tmp"
  chown "$other:$other" "$loot"
  probe=$work/$case_name/controls.tsv
  fail() { echo "FAIL ($case_name): $*"; [ -s "$work/$case_name/stderr" ] && cat "$work/$case_name/stderr"; exit 1; }
  own=$tmp/sorvel-$(id -u)

  # Where the program, and Qt for it, would look without a runtime folder: taken by the other user.
  setpriv --reuid=$other --regid=$other --clear-groups touch "$tmp/runtime-$(id -un)"
  setpriv --reuid=$other --regid=$other --clear-groups env HOME=/ python3 -c "$attacker" "$tmp" "$loot" &
  pids+=($!)
  for _ in $(seq 50); do [ -e "$loot/ready" ] && break; sleep 0.1; done
  [ -e "$loot/ready" ] || fail "the other user's mailbox did not open"
  runtime=(-u XDG_RUNTIME_DIR)
  refused=yes
  case $case_name in hijack|foreign_runtime) refused=no ;; esac
  case $case_name in
    foreign_runtime)
      setpriv --reuid=$other --regid=$other --clear-groups mkdir -m 777 "$tmp/run"
      runtime=(XDG_RUNTIME_DIR="$tmp/run") ;;
    foreign_folder) setpriv --reuid=$other --regid=$other --clear-groups mkdir -m 777 "$own" ;;
    linked_folder)
      mkdir -m 700 "$work/$case_name/mine"
      setpriv --reuid=$other --regid=$other --clear-groups ln -s "$work/$case_name/mine" "$own" ;;
  esac

  env "${runtime[@]}" TMPDIR="$tmp" XDG_CONFIG_HOME="$work/$case_name/config" QT_QPA_PLATFORM=offscreen \
      QT_PLUGIN_PATH="$(dirname "$(dirname "$probe_plugin")")" QT_QPA_GENERIC_PLUGINS=sorvel_probe \
      SORVEL_PROBE_OUT="$probe" "$work/app/Sorvel" "$work/photos/a.jpg" 2>"$work/$case_name/stderr" &
  pid=$!
  pids+=($pid)
  shown() { awk -F'\t' -v n="$1" '$1 == n && $6 == 1 { found = 1 } END { exit !found }' "$probe" 2>/dev/null; }
  for _ in $(seq 100); do
    shown frm_Main && { [ "$refused" = no ] || shown msg_LockFailure; } && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  [ ! -s "$loot/stolen" ] || fail "the other user received the paths given: $(tr -cd '[:print:]' < "$loot/stolen")"
  kill -0 "$pid" 2>/dev/null || fail "the start ended without a window"
  shown frm_Main || fail "no window was shown"
  case $case_name in
    hijack|foreign_runtime)
      [ ! -e "$tmp/run/Sorvel.lock" ] || fail "the lock was made in the other user's runtime folder"
      [ "$(stat -c '%u %a' "$own")" = "$(id -u) 700" ] || fail "the lock's folder is not the user's own: $(stat -c '%U %a' "$own")"
      [ -e "$own/Sorvel.lock" ] && [ -S "$own/Sorvel.socket" ] || fail "the lock and the mailbox are not in $own"
      ! grep -q 'ロック' "$work/$case_name/stderr" || fail "the start reported the lock"
      ;;
    *)
      shown msg_LockFailure || fail "no message box said why the lock was not taken"
      grep -q "$own: " "$work/$case_name/stderr" || fail "standard error did not name the folder"
      [ ! -e "$work/$case_name/mine/Sorvel.lock" ] || fail "the lock was made through the other user's link"
      ;;
  esac
  kill -TERM "$pid"
  wait "$pid" || fail "the program ended with status $?"
  echo "$case_name: the start ran on its own"
done
