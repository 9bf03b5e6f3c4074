#!/usr/bin/env bash
# Makes one fault real under a copy run and checks what it leaves: no partial or temporary file,
# the copies made before the fault intact, and every file that stood there unchanged.
# Usage: copy_faults.sh CASE DRIVER SHIM. Exit 77 means skipped, with the reason printed.
set -euo pipefail
case_name=$1
driver=$2
shim=$3

skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED ($case_name): $*"; exit 1; }

is_root() { [ "$(id -u)" -eq 0 ]; }

# Cases that mount run inside a private mount namespace, so that nothing leaks to the host.
if [ "${1:-}" != inner ]; then
  case $case_name in
    disk_full_tmpfs|readonly_bind|small_files_disk_full|fs_*)
      is_root || skip "$case_name needs root to mount"
      unshare -m true 2>/dev/null || skip "$case_name needs a private mount namespace (unshare -m)"
      exec unshare -m --propagation private bash "$0" inner "$@"
      ;;
  esac
else
  shift
  case_name=$1
  driver=$2
  shim=$3
fi

# A sanitizer build's runtime must come first in the preload list, before the shim.
sanitizer_runtime=$(ldd "$driver" | awk '/libasan/ { print $3 }')
preload="LD_PRELOAD=${sanitizer_runtime:+$sanitizer_runtime:}$shim"

work=$(mktemp -d "${TMPDIR:-/tmp}/sorvel-fault-XXXXXX")
src=$work/src
dst=$work/dst
loop_device=""
cleanup() {
  chattr -i "$dst" 2>/dev/null || true
  umount "$dst" 2>/dev/null || true
  [ -z "$loop_device" ] || losetup -d "$loop_device" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir "$src" "$dst"

# 1.bin copies first and must survive; 2.bin meets the fault; 3.bin must never be reached.
head -c 1048576 /dev/urandom >"$src/1.bin"
head -c 3145728 /dev/urandom >"$src/2.bin"
echo small >"$src/3.bin"

prepare_destination() {
  head -c 65536 /dev/urandom >"$dst/2.bin"  # taken: the copy of 2.bin goes to 2[001].bin
  echo keep >"$dst/keep.txt"
  (cd "$dst" && sha256sum 2.bin keep.txt) >"$work/existing.sha"
}

driver_options=()  # option words for the driver, such as --verify
run_driver() {  # run_driver [wrapper...]: runs the driver, keeps its output and status
  set +e
  "$@" "$driver" "${driver_options[@]}" "$src" "$dst" >"$work/out.txt" 2>"$work/err.txt"
  status=$?
  set -e
  cat "$work/out.txt" "$work/err.txt"
}

expect_error() {  # expect_error ERRNO
  [ "$status" -eq 3 ] || fail "expected the failure path, got status $status"
  grep -q "^error $1 " "$work/out.txt" || fail "expected error number $1"
}

expect_shim() {  # expect_shim TEXT: the injected fault fired
  grep -q "^shim: $1" "$work/err.txt" || fail "the fault '$1' never fired; the code took another path"
}

expect_destination() {  # expect_destination NAME=SOURCE...: exactly these new names besides the old
  local expected="2.bin keep.txt" pair
  for pair in "$@"; do expected="$expected ${pair%%=*}"; done
  expected=$(tr ' ' '\n' <<<"$expected" | sort | tr '\n' ' ')
  local actual
  actual=$(ls -A "$dst" | sort | tr '\n' ' ')
  [ "$actual" = "$expected" ] || fail "destination holds '$actual', expected '$expected'"
  for pair in "$@"; do
    local source=${pair#*=}
    [ "$source" = "-" ] && continue
    cmp -s "$dst/${pair%%=*}" "$src/$source" || fail "${pair%%=*} differs from $source"
  done
  (cd "$dst" && sha256sum --quiet -c "$work/existing.sha") || fail "an existing file changed"
}

# Small files, copied ahead on a worker thread while the run commits them in order.
small_sources() {
  rm -f "$src"/*
  local i
  for i in $(seq -w 0 49); do head -c 4096 /dev/urandom >"$src/s$i.bin"; done
}

expect_prefix() {  # expect_prefix: the destination holds copies of the first sources only, intact
  local copied=0 name
  for name in $(ls "$src" | sort); do
    if [ -e "$dst/$name" ]; then
      [ "$copied" -eq -1 ] && fail "$name copied after a file that was not"
      cmp -s "$dst/$name" "$src/$name" || fail "$name differs from its source"
      copied=$((copied + 1))
    else
      copied=-1
    fi
  done
  local count
  count=$(ls -A "$dst" | grep -cv '^2.bin$\|^keep.txt$' || true)
  [ "$copied" -eq -1 ] || [ "$count" -eq "$copied" ] || fail "unexpected names in the destination"
  [ "$count" -lt 50 ] || fail "every file was copied despite the fault"
  (cd "$dst" && sha256sum --quiet -c "$work/existing.sha") || fail "an existing file changed"
  ls -A "$dst" | grep -q sorvel && fail "a temporary file was left"
  return 0
}

# A fresh file system of the kind on $dst: the ones users copy onto, USB sticks and SD cards included.
mount_destination() {
  local image=$work/fs.img
  needs() { command -v "$1" >/dev/null || skip "$1 is not installed (package $2)"; }
  case $1 in
    tmpfs)
      mount -t tmpfs -o size=64m tmpfs "$dst"
      ;;
    ext4)
      needs mkfs.ext4 e2fsprogs
      truncate -s 64M "$image" && mkfs.ext4 -q "$image"
      mount -o loop "$image" "$dst" 2>/dev/null || skip "cannot mount an ext4 image (no loop device)"
      rmdir "$dst/lost+found"
      ;;
    exfat)
      needs mkfs.exfat exfatprogs
      needs mount.exfat-fuse exfat-fuse
      [ -c /dev/fuse ] || skip "no /dev/fuse"
      truncate -s 64M "$image" && mkfs.exfat "$image" >/dev/null
      loop_device=$(losetup -f --show "$image" 2>/dev/null) || skip "no loop device for the exFAT image"
      mount.exfat-fuse "$loop_device" "$dst" >/dev/null 2>&1 || skip "mount.exfat-fuse failed"
      ;;
    fat)
      needs mkfs.fat dosfstools
      needs fusefat fusefat
      [ -c /dev/fuse ] || skip "no /dev/fuse"
      truncate -s 64M "$image" && mkfs.fat "$image" >/dev/null
      fusefat -o rw+ "$image" "$dst" >/dev/null 2>&1 || skip "fusefat failed"
      ;;
  esac
}

# A temporary name as a process that still runs would have made it (see TempFileName).
live_temp_name() {  # live_temp_name PID
  local ids ns start
  ids=$(tr -d '-' </etc/machine-id 2>/dev/null | head -c 8 || true)
  [ ${#ids} -eq 8 ] || ids=$(tr -d '-' </var/lib/dbus/machine-id | head -c 8)
  ids=$ids$(tr -d '-' </proc/sys/kernel/random/boot_id | head -c 8)
  ns=$(readlink "/proc/$1/ns/pid" | tr -dc 0-9)
  start=$(sed 's/.*) //' "/proc/$1/stat" | cut -d' ' -f20)
  echo ".sorvel-$ids-$ns-$1-$start-0123456789abcdef.tmp"
}

case $case_name in
  verify_mismatch)
    # The copy of 2.bin is stored wrongly: its check finds it, removes it and stops the run.
    prepare_destination
    driver_options=(--verify)
    run_driver env "$preload" SORVEL_SHIM_CORRUPT_SIZE=3145728
    expect_shim "corrupted before sync of bytes #3145728"
    expect_error 57
    grep -q "一致しませんでした" "$work/out.txt" || fail "the message does not say the copy differs"
    grep -q "$dst/2\[001\].bin" "$work/out.txt" || fail "the message does not name the copy"
    grep -q "$src/2.bin" "$work/out.txt" || fail "the message does not name the source"
    expect_destination 1.bin=1.bin
    ;;
  verify_mismatch_small_files)
    # Small files are copied and checked ahead, several at once; the run still takes the failure
    # path at the one stored wrongly, after the copies before it, and with none after it.
    small_sources
    head -c 5000 /dev/urandom >"$src/s04.bin"
    prepare_destination
    driver_options=(--verify)
    run_driver env "$preload" SORVEL_SHIM_CORRUPT_SIZE=5000
    expect_shim "corrupted before sync of bytes #5000"
    expect_error 57
    grep -q "$dst/s04.bin" "$work/out.txt" || fail "the message does not name the copy"
    [ -e "$dst/s04.bin" ] && fail "the corrupted copy was kept"
    expect_prefix
    [ -e "$dst/s03.bin" ] || fail "the copies checked before the fault are gone"
    ;;
  verify_read_back_small_files)
    # A small copy that cannot be read back from the storage fails the run at that copy, as its
    # own check finds, whatever was checked ahead.
    small_sources
    head -c 5000 /dev/urandom >"$src/s04.bin"
    prepare_destination
    driver_options=(--verify)
    run_driver env "$preload" SORVEL_SHIM_FAIL_READ_BACK_SIZE=5000
    expect_shim "failed read back of bytes #5000"
    expect_error 5
    grep -q "$dst/s04.bin" "$work/out.txt" || fail "the message does not name the copy"
    expect_prefix
    [ -e "$dst/s03.bin" ] || fail "the copies checked before the fault are gone"
    [ -e "$dst/s05.bin" ] && fail "a copy was made after the one that could not be read back"
    ;;
  left_temp_kill|left_temp_term)
    # Where no unnamed temporary file can be made, a run killed in mid-file leaves its named one;
    # the next run into that folder removes it, and only it.
    [ -r /etc/machine-id ] || [ -r /var/lib/dbus/machine-id ] || skip "no machine id to tell machines apart"
    rm -f "$src"/*
    head -c 20971520 /dev/urandom >"$src/big.bin"
    prepare_destination
    signal=KILL
    [ "$case_name" = left_temp_term ] && signal=TERM
    env "$preload" SORVEL_SHIM_NO_TMPFILE=1 SORVEL_SHIM_NO_COPY_RANGE=1 SORVEL_SHIM_WRITE_DELAY_MS=100 \
      "$driver" "$src" "$dst" >"$work/out.txt" 2>&1 &
    pid=$!
    for _ in $(seq 100); do
      # A temporary file of the run can go between find's reading of the folder and its look at
      # the file (the commit-form probe makes and removes one): that is no failure here.
      left=$(find "$dst" -name '.sorvel-*.tmp' -size +1k 2>/dev/null || true)
      [ -n "$left" ] && break
      sleep 0.05
    done
    [ -n "$left" ] || fail "the run never wrote a temporary file"
    kill -$signal "$pid"
    wait "$pid" && fail "the run was not ended by SIG$signal"
    [ -f "$left" ] || fail "the killed run left no temporary file, so the case shows nothing"
    sleep 60 &
    alive=$!
    kept=("$(live_temp_name "$alive")" .sorvel-0123456789abcdef.tmp .sorvel-notes.tmp)
    for name in "${kept[@]}"; do echo "not ours to remove" >"$dst/$name"; done
    run_driver env "$preload" SORVEL_SHIM_NO_TMPFILE=1
    kill "$alive"
    [ "$status" -eq 0 ] || fail "status $status"
    [ -e "$left" ] && fail "the killed run's temporary file is still there"
    for name in "${kept[@]}"; do
      [ "$(cat "$dst/$name")" = "not ours to remove" ] || fail "$name was removed or changed"
      rm "$dst/$name"
    done
    expect_destination big.bin=big.bin
    ;;
  fs_tmpfs|fs_ext4|fs_exfat|fs_fat)
    mount_destination "${case_name#fs_}"
    prepare_destination
    # An odd second and a half: FAT keeps even seconds, exFAT hundredths.
    touch -m -d '2001-02-03 04:05:07.5' "$src"/*
    wrapper=()
    if command -v strace >/dev/null && strace -o /dev/null true 2>/dev/null; then
      export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0  # the leak check refuses ptrace
      wrapper=(strace -f -o "$work/trace.txt")
    fi
    run_driver "${wrapper[@]}"
    [ "$status" -eq 0 ] || fail "status $status"
    # How copies are committed is learnt once for the folder, not for every file.
    if [ ${#wrapper[@]} -gt 0 ] && [ "$(grep -c 'renameat2(' "$work/trace.txt" || true)" -gt 1 ]; then
      fail "the commit form was probed more than once"
    fi
    expect_destination 1.bin=1.bin "2[001].bin=2.bin" 3.bin=3.bin
    for name in 1.bin 2.bin 3.bin; do
      copy=$name
      [ "$name" = 2.bin ] && copy="2[001].bin"
      [ "$(sha256sum <"$src/$name")" = "$(sha256sum <"$dst/$copy")" ] || fail "$copy differs by sha256"
      kept=$(stat -c %Y "$dst/$copy")
      wanted=$(stat -c %Y "$src/$name")
      if [ "$case_name" = fs_fat ]; then
        [ "$kept" -le "$wanted" ] && [ "$kept" -gt $((wanted - 2)) ] || fail "$copy has the time $kept, not $wanted"
      else
        [ "$kept" -eq "$wanted" ] || fail "$copy has the time $kept, not $wanted"
      fi
    done
    rm "$dst/1.bin" "$dst/2[001].bin" "$dst/3.bin"
    # Another program takes 1.bin just before the copy's commit: the copy goes to 1[001].bin.
    run_driver env "$preload" SORVEL_SHIM_RACE_COMMIT=1
    [ "$status" -eq 0 ] || fail "status $status under the race"
    expect_shim "raced commit"
    [ "$(cat "$dst/1.bin")" = intruder ] || fail "the other program's file was replaced"
    expect_destination 1.bin=- "1[001].bin=1.bin" "2[001].bin=2.bin" 3.bin=3.bin
    rm "$dst/1.bin" "$dst/1[001].bin" "$dst/2[001].bin" "$dst/3.bin"
    # A write fails in the middle of 2.bin: nothing of it is left, under any name.
    run_driver env "$preload" SORVEL_SHIM_FAIL_WRITE=3:5
    expect_shim "failed write #3"
    expect_error 5
    expect_destination 1.bin=1.bin
    ;;
  small_files_race)
    small_sources
    prepare_destination
    # Commits go in the run's order, whichever thread made the copy: the 5th is s04.bin's.
    run_driver env "$preload" SORVEL_SHIM_RACE_COMMIT=5
    [ "$status" -eq 0 ] || fail "status $status"
    expect_shim "raced commit"
    [ "$(cat "$dst/s04.bin")" = intruder ] || fail "the other program's file was replaced"
    pairs=(s04.bin=- "s04[001].bin=s04.bin")
    for name in $(ls "$src"); do [ "$name" = s04.bin ] || pairs+=("$name=$name"); done
    expect_destination "${pairs[@]}"
    ;;
  small_files_write_error)
    small_sources
    prepare_destination
    run_driver env "$preload" SORVEL_SHIM_FAIL_WRITES_FROM=10:5
    expect_shim "writes fail from"
    expect_error 5
    expect_prefix
    ;;
  small_files_disk_full)
    # Room for a.bin and three of the four small files after it, which are copied ahead while
    # a.bin is written: the room they hold must not make a.bin fail.
    mount -t tmpfs -o size=3072k tmpfs "$dst"
    rm -f "$src"/*
    head -c 2621440 /dev/urandom >"$src/a.bin"
    for i in 0 1 2 3; do head -c 131072 /dev/urandom >"$src/b$i.bin"; done
    prepare_destination
    run_driver
    expect_error 28
    expect_destination a.bin=a.bin b0.bin=b0.bin b1.bin=b1.bin b2.bin=b2.bin
    ;;
  name_race|name_race_named_temp)
    prepare_destination
    extra=()
    [ "$case_name" = name_race_named_temp ] && extra=(SORVEL_SHIM_NO_TMPFILE=1)
    run_driver env "$preload" SORVEL_SHIM_RACE_COMMIT=1 "${extra[@]}"
    [ "$status" -eq 0 ] || fail "status $status"
    expect_shim "raced commit"
    [ "$(cat "$dst/1.bin")" = intruder ] || fail "the other program's file was replaced"
    expect_destination 1.bin=- "1[001].bin=1.bin" "2[001].bin=2.bin" 3.bin=3.bin
    ;;
  disk_full_tmpfs)
    mount -t tmpfs -o size=2m tmpfs "$dst"
    prepare_destination
    run_driver
    expect_error 28
    expect_destination 1.bin=1.bin
    ;;
  disk_full_ulimit)
    prepare_destination
    run_driver bash -c 'trap "" XFSZ; ulimit -f 2048; exec "$@"' limit
    expect_error 27
    expect_destination 1.bin=1.bin
    ;;
  write_error|write_error_named_temp|write_error_read_write_loop)
    prepare_destination
    extra=()
    [ "$case_name" = write_error_named_temp ] && extra=(SORVEL_SHIM_NO_TMPFILE=1)
    [ "$case_name" = write_error_read_write_loop ] && extra=(SORVEL_SHIM_NO_COPY_RANGE=1)
    # 1.bin takes one 1 MiB write; the 3rd write is the second chunk of 2.bin.
    run_driver env "$preload" SORVEL_SHIM_FAIL_WRITE=3:5 "${extra[@]}"
    expect_shim "failed write #3"
    expect_error 5
    expect_destination 1.bin=1.bin
    ;;
  write_error_large_file)
    # Files with much data are copied by a helper thread; its failure is the run's failure.
    head -c 20971520 /dev/urandom >"$src/2.bin"
    prepare_destination
    run_driver env "$preload" SORVEL_SHIM_FAIL_WRITE=2:5
    expect_shim "failed write #2"
    expect_error 5
    expect_destination 1.bin=1.bin
    ;;
  unreadable_source)
    prepare_destination
    chmod 000 "$src/2.bin"
    if is_root; then
      command -v setpriv >/dev/null || skip "setpriv is needed to drop root's file access rights"
      run_driver setpriv --bounding-set=-dac_override,-dac_read_search --inh-caps=-all
    else
      run_driver
    fi
    expect_error 13
    expect_destination 1.bin=1.bin
    ;;
  swapped_destination|swapped_destination_named_temp)
    # The destination is swapped for a link to another folder between two commits: every copy
    # still goes into the folder the run began in, the taken name found there too.
    prepare_destination
    mkdir "$work/other"
    ln -s "$work/other" "$work/began"
    no_tmpfile=()
    [ "$case_name" = swapped_destination_named_temp ] && no_tmpfile=(SORVEL_SHIM_NO_TMPFILE=1)
    run_driver env "$preload" "${no_tmpfile[@]}" SORVEL_SHIM_SWAP_AT_COMMIT=2 \
      SORVEL_SHIM_SWAP_FOLDER="$dst" SORVEL_SHIM_SWAP_WITH="$work/began"
    expect_shim "swapped destination #2"
    [ "$status" -eq 0 ] || fail "status $status"
    [ -z "$(ls -A "$work/other")" ] || fail "the other folder got $(ls -A "$work/other")"
    rm "$dst"
    mv "$work/began" "$dst"
    expect_destination 1.bin=1.bin "2[001].bin=2.bin" 3.bin=3.bin
    ;;
  drop_box_destination)
    # A destination that may be written and searched but not read takes the copies all the same,
    # its taken names found one by one, and is flushed through a copy.
    prepare_destination
    chmod 0333 "$dst"
    if is_root; then
      command -v setpriv >/dev/null || skip "setpriv is needed to drop root's file access rights"
      run_driver setpriv --bounding-set=-dac_override,-dac_read_search --inh-caps=-all
    else
      run_driver
    fi
    chmod 0755 "$dst"
    [ "$status" -eq 0 ] || fail "status $status"
    expect_destination 1.bin=1.bin "2[001].bin=2.bin" 3.bin=3.bin
    ;;
  truncated_source)
    prepare_destination
    run_driver env "$preload" SORVEL_SHIM_TRUNCATE="$src/2.bin"
    expect_shim "truncated source"
    expect_error 5
    expect_destination 1.bin=1.bin
    ;;
  readonly_bind)
    prepare_destination
    mount --bind "$dst" "$dst"
    mount -o remount,bind,ro "$dst"
    run_driver
    expect_error 30
    expect_destination
    ;;
  immutable)
    is_root || skip "chattr +i needs root"
    prepare_destination
    chattr +i "$dst" 2>/dev/null || skip "this file system does not support chattr +i"
    run_driver
    chattr -i "$dst"
    expect_error 1
    expect_destination
    ;;
  syscall_path)
    # The shim wraps the calls the copy really makes: check them, for both temporary-file forms.
    command -v strace >/dev/null || skip "strace is not installed"
    strace -o /dev/null true 2>/dev/null || skip "strace cannot trace here (ptrace refused)"
    export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0  # the leak check refuses ptrace
    prepare_destination
    # One trace file per thread, so that no call is split across lines by another thread's.
    traced() {
      rm -f "$work"/trace.*
      run_driver strace -ff -o "$work/trace" "$@"
      cat "$work"/trace.* >"$work/trace.txt"
    }
    traced
    [ "$status" -eq 0 ] || fail "status $status"
    grep -q 'O_TMPFILE' "$work/trace.txt" || fail "no O_TMPFILE open"
    grep -q 'linkat([0-9]*, "", [0-9]*, "1.bin", AT_EMPTY_PATH) = 0' \
      "$work/trace.txt" || fail "no linkat commit of the descriptor"
    grep -Eq '^copy_file_range\(' "$work/trace.txt" || fail "data not copied with copy_file_range"
    # Every step in the destination goes through the folder's descriptor, never a path into it.
    grep -E '"[^"]*/dst/[^"]+"' "$work/trace.txt" && fail "a path into the destination was looked up"
    # The copies are made durable once, at the run's end: one syncfs, no fsync of each file.
    [ "$(grep -c '^syncfs(' "$work/trace.txt")" -eq 1 ] || fail "not exactly one syncfs"
    grep -Eq '^f?sync\(|^fdatasync\(' "$work/trace.txt" && fail "a copy was synced on its own"
    if grep -E '^(sendfile|splice|renameat|rename|writev|pwritev|pwritev2)\(' "$work/trace.txt"; then
      fail "a copy or commit call the shim does not cover"
    fi
    expect_destination 1.bin=1.bin "2[001].bin=2.bin" 3.bin=3.bin
    rm "$dst/1.bin" "$dst/2[001].bin" "$dst/3.bin"
    traced -E "$preload" -E SORVEL_SHIM_NO_TMPFILE=1 -E SORVEL_SHIM_NO_COPY_RANGE=1
    [ "$status" -eq 0 ] || fail "status $status"
    grep -Eq '^pwrite64\(' "$work/trace.txt" || fail "fallback data not written with pwrite64"
    grep -Eq '^pread64\([0-9]+, .*, 1048576, 0\) = 1048576' "$work/trace.txt" || fail "fallback data not read with pread64"
    grep -q 'renameat2([0-9]*, ".sorvel-[0-9a-f-]*.tmp", [0-9]*, "1.bin", RENAME_NOREPLACE) = 0' \
      "$work/trace.txt" || fail "no renameat2 commit of a hidden temporary file"
    grep -E '"[^"]*/dst/[^"]+"' "$work/trace.txt" && fail "a path into the destination was looked up"
    expect_destination 1.bin=1.bin "2[001].bin=2.bin" 3.bin=3.bin
    ;;
  link_by_fd_refused)
    # A kernel that refuses to link a descriptor itself: the /proc path serves, and the refusal
    # is learnt once for the whole run.
    prepare_destination
    run_driver env "$preload" SORVEL_SHIM_NO_LINK_BY_FD=1
    [ "$status" -eq 0 ] || fail "status $status"
    [ "$(grep -c '^shim: refused link by descriptor' "$work/err.txt")" -eq 1 ] ||
      fail "the refusal was not remembered"
    expect_destination 1.bin=1.bin "2[001].bin=2.bin" 3.bin=3.bin
    ;;
  *)
    fail "unknown case"
    ;;
esac
echo "PASSED: $case_name"
