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
    disk_full_tmpfs|readonly_bind|small_files_disk_full)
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
cleanup() {
  chattr -i "$dst" 2>/dev/null || true
  umount "$dst" 2>/dev/null || true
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

run_driver() {  # run_driver [wrapper...]: runs the driver, keeps its output and status
  set +e
  "$@" "$driver" "$src" "$dst" >"$work/out.txt" 2>"$work/err.txt"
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

case $case_name in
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
    grep -q 'linkat([0-9]*, "", AT_FDCWD, ".*/dst/1.bin", AT_EMPTY_PATH) = 0' \
      "$work/trace.txt" || fail "no linkat commit of the descriptor"
    grep -Eq '^copy_file_range\(' "$work/trace.txt" || fail "data not copied with copy_file_range"
    if grep -E '^(sendfile|splice|renameat|rename|writev|pwritev|pwritev2)\(' "$work/trace.txt"; then
      fail "a copy or commit call the shim does not cover"
    fi
    expect_destination 1.bin=1.bin "2[001].bin=2.bin" 3.bin=3.bin
    rm "$dst/1.bin" "$dst/2[001].bin" "$dst/3.bin"
    traced -E "$preload" -E SORVEL_SHIM_NO_TMPFILE=1 -E SORVEL_SHIM_NO_COPY_RANGE=1
    [ "$status" -eq 0 ] || fail "status $status"
    grep -Eq '^pwrite64\(' "$work/trace.txt" || fail "fallback data not written with pwrite64"
    grep -Eq '^pread64\([0-9]+, .*, 1048576, 0\) = 1048576' "$work/trace.txt" || fail "fallback data not read with pread64"
    grep -q 'renameat2(AT_FDCWD, ".*/dst/.sorvel-[0-9a-f-]*.tmp", AT_FDCWD, ".*/dst/1.bin", RENAME_NOREPLACE) = 0' \
      "$work/trace.txt" || fail "no renameat2 commit of a hidden temporary file"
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
