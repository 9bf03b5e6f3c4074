#!/usr/bin/env bash
# The real sorvel-copy.exe under wine, on the prefix's own drives.
#   example: the design's folder C:\Data\Photos\Summer2003\X copied under the names the design
#            gives its added directory string, numbered on a second run, then undone;
#   race:    three copies racing into one folder lose nothing and leave no temporary file;
#   kill:    a run killed in mid-file leaves nothing under any name in the destination;
#   full:    a disk that fills in mid-run (a 1 MiB tmpfs, drive Q:, inside `unshare -m`) leaves no
#            partial copy and no temporary file, and the copies before it whole.
# Usage: sorvel_copy_wine.sh example|race|kill|full SORVEL_COPY_EXE   (WINEPREFIX as the suite sets it)
set -euo pipefail
check=$1
exe=$2
: "${WINEPREFIX:?set to the wine prefix of the suite}"
export WINEDEBUG=${WINEDEBUG:--all}
drive_c=$WINEPREFIX/drive_c

fail() { echo "FAIL: $*" >&2; exit 1; }
copy() { wine "$exe" "$@"; }
# The names in a folder, one a line, sorted; hidden ones included.
names() { (cd "$1" && LC_ALL=C ls -A | LC_ALL=C sort); }
expect_names() {
  local folder=$1
  shift
  local want
  want=$(printf '%s\n' "$@" | LC_ALL=C sort)
  [ "$(names "$folder")" = "$want" ] || fail "$folder holds:
$(names "$folder")
expected:
$want"
}

example() {
  src=$drive_c/Data/Photos/Summer2003/X out=$drive_c/SorvelExample
  rm -rf "$drive_c/Data" "$out"
  trap 'rm -rf "$drive_c/Data" "$out"' EXIT
  mkdir -p "$src" "$out"
  printf 'photo' >"$src/IMG01.jpg"
  printf 'readme' >"$src/README"
  printf 'dots' >"$src/a.b.c"
  printf '夏' >"$src/夏.txt"
  printf 'hidden' >"$src/hidden.jpg"
  wine attrib +h 'C:\Data\Photos\Summer2003\X\hidden.jpg' >/dev/null
  local dir='C:\Data\Photos\Summer2003\X' to='C:\SorvelExample'

  # The design's worked examples of the added directory string, separator "-", as the names the
  # run would give (a dry run copies nothing).
  local row want got
  while IFS='|' read -r row want; do
    # shellcheck disable=SC2086
    got=$(copy --dry-run --separator - $row "$dir\\IMG01.jpg" "$to" | head -1 | cut -f3)
    [ "$got" = "$to\\$want" ] || fail "--separator - $row gives '$got', not '$to\\$want'"
  done <<'ROWS'
--skip-head 1 --skip-tail 0 --max-length 200|Data-Photos-Summer2003-XIMG01.jpg
--skip-head 1 --skip-tail 1|Data-Photos-Summer2003IMG01.jpg
--skip-head 0|C_-Data-Photos-Summer2003-XIMG01.jpg
--skip-head 1 --max-length 14|Data-PhotosIMG01.jpg
--skip-head 1 --head from_ --foot _|from_Data-Photos-Summer2003-X_IMG01.jpg
--skip-head 1 --foot _ --position after|IMG01Data-Photos-Summer2003-X_.jpg
ROWS
  [ -z "$(names "$out")" ] || fail "a dry run copied"

  # The copy itself, twice: the second run numbers every name; the hidden file is passed over.
  copy --separator - --skip-head 1 --foot _ "$dir" "$to" >/dev/null
  copy --separator - --skip-head 1 --foot _ "$dir" "$to" >/dev/null
  local p=Data-Photos-Summer2003-X_
  expect_names "$out" "${p}IMG01.jpg" "${p}IMG01[001].jpg" "${p}README" "${p}README[001]" "${p}a.b.c" \
    "${p}a.b[001].c" "${p}夏.txt" "${p}夏[001].txt"
  [ "$(cat "$out/${p}IMG01[001].jpg")" = photo ] || fail "the numbered copy's bytes"
  [ "$(cat "$out/${p}夏.txt")" = 夏 ] || fail "the Japanese name's bytes"
  # Undo takes back the last run's copies only.
  copy --undo --yes >/dev/null
  expect_names "$out" "${p}IMG01.jpg" "${p}README" "${p}a.b.c" "${p}夏.txt"
}

race() {
  src=$drive_c/SorvelRaceSource out=$drive_c/SorvelRace
  local i
  rm -rf "$src" "$out"
  trap 'rm -rf "$src" "$out"' EXIT
  mkdir -p "$src" "$out"
  for i in $(seq -w 1 50); do head -c $((10#$i * 1000)) /dev/urandom >"$src/f$i.dat"; done
  local pids=() status=0
  for i in 1 2 3; do
    copy 'C:\SorvelRaceSource' 'C:\SorvelRace' >/dev/null &
    pids+=($!)
  done
  for i in "${pids[@]}"; do wait "$i" || status=$?; done
  [ "$status" -eq 0 ] || fail "a racing copy failed ($status)"
  # The source folder's own name is the added string of the default settings.
  local want=() p=C_SorvelRaceSource
  for i in $(seq -w 1 50); do want+=("${p}f$i.dat" "${p}f$i[001].dat" "${p}f$i[002].dat"); done
  expect_names "$out" "${want[@]}"
  for i in $(seq -w 1 50); do
    for copied in "$out/${p}f$i.dat" "$out/${p}f$i[001].dat" "$out/${p}f$i[002].dat"; do
      cmp -s "$src/f$i.dat" "$copied" || fail "$copied differs from its source"
    done
  done
}

kill_mid_copy() {
  src=$drive_c/SorvelKillSource out=$drive_c/SorvelKill
  rm -rf "$src" "$out"
  trap 'rm -rf "$src" "$out"' EXIT
  mkdir -p "$src" "$out"
  head -c 800000000 /dev/zero >"$src/big.bin"
  # Started by itself, not in a subshell, so that the number is the copying process's.
  wine "$exe" 'C:\SorvelKillSource' 'C:\SorvelKill' >/dev/null 2>&1 &
  local pid=$! i
  for i in $(seq 1 600); do [ -n "$(names "$out")" ] && break; sleep 0.05; done
  case $(names "$out") in
    .sorvel-*.tmp) ;;
    *) fail "no temporary copy to kill the run in: $(names "$out")" ;;
  esac
  kill -9 "$pid"
  wait "$pid" || true
  # The system removes it as the killed process's handles close.
  for i in $(seq 1 100); do [ -z "$(names "$out")" ] && break; sleep 0.05; done
  expect_names "$out"
}

full() {
  if [ "${SORVEL_WINE_UNSHARED:-}" != 1 ]; then
    [ "$(id -u)" -eq 0 ] || { echo "SKIP: a tmpfs of our own needs root"; exit 77; }
    SORVEL_WINE_UNSHARED=1 exec unshare -m --propagation private bash "$0" full "$exe"
  fi
  # The prefix as this namespace's own (an overlay: what wine writes stays here), with a
  # wineserver of its own, which sees the small disk; the suite's runs outside it. Debian's wine
  # names its server's folder in the prefix's file "wineserver": without it, a new one starts.
  layer=$(mktemp -d)
  mkdir "$layer/upper" "$layer/work"
  mount -t overlay overlay -o "lowerdir=$WINEPREFIX,upperdir=$layer/upper,workdir=$layer/work" "$WINEPREFIX"
  rm -f "$WINEPREFIX/wineserver"
  mkdir -p "/tmp/.wine-$(id -u)" && mount -t tmpfs tmpfs "/tmp/.wine-$(id -u)"  # upstream wine's own place
  src=$drive_c/SorvelFullSource
  disk=$(mktemp -d)
  mount -t tmpfs -o size=1m tmpfs "$disk"
  ln -sfn "$disk" "$WINEPREFIX/dosdevices/q:"
  # What the run wrote goes with the namespace's mounts; the folders under them are removed.
  trap 'wineserver -k 2>/dev/null || true; umount "$disk" "$WINEPREFIX"; rm -rf "$layer" "$disk" "$disk.log"' EXIT
  mkdir -p "$src"
  head -c 300000 /dev/urandom >"$src/a1.dat"
  head -c 300000 /dev/urandom >"$src/a2.dat"
  head -c 2000000 /dev/urandom >"$src/b.dat"
  head -c 300000 /dev/urandom >"$src/c.dat"
  mkdir -p "$disk/out"
  local status=0
  copy 'C:\SorvelFullSource' 'Q:\out' >"$disk.log" 2>&1 || status=$?
  [ "$status" -eq 1 ] || fail "a full disk gave exit status $status: $(cat "$disk.log")"
  grep -q 'b.dat' "$disk.log" || fail "the file that did not fit is not named: $(cat "$disk.log")"
  local p=C_SorvelFullSource
  expect_names "$disk/out" "${p}a1.dat" "${p}a2.dat"
  cmp -s "$src/a1.dat" "$disk/out/${p}a1.dat" && cmp -s "$src/a2.dat" "$disk/out/${p}a2.dat" ||
    fail "a copy before the full disk is not whole"
}

case $check in
  kill) kill_mid_copy ;;
  *) "$check" ;;
esac
