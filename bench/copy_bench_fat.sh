#!/usr/bin/env bash
# Times build/bin/copy_bench against `cp SRC/* DST/` onto FAT-like file systems (exFAT through
# exfat-fuse, FAT through fusefat), each on a fresh image mounted in a private mount namespace.
# Usage: bench/copy_bench_fat.sh [BUILD_DIR]   Needs root, hyperfine, exfat-fuse, exfatprogs,
# fusefat and dosfstools. Data goes to $SORVEL_BENCH_DIR (default /tmp/sorvel-bench).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bench=$(realpath "$build/bin/copy_bench")
data=${SORVEL_BENCH_DIR:-/tmp/sorvel-bench}
runs=${SORVEL_BENCH_FAT_RUNS:-5}
[ "$(id -u)" -eq 0 ] || { echo "needs root to mount" >&2; exit 1; }
for tool in hyperfine mkfs.exfat mount.exfat-fuse mkfs.fat fusefat losetup; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done
if [ "${SORVEL_IN_NAMESPACE:-}" != 1 ]; then
  SORVEL_IN_NAMESPACE=1 exec unshare -m --propagation private bash "$0" "$@"
fi

mkdir -p "$data/fat"
mnt=$data/fat/mnt results=$data/fat/results
# make_set NAME COUNT SIZE: COUNT random files of SIZE bytes in $data/fat/NAME
make_set() {
  [ -d "$data/fat/$1" ] && return
  mkdir -p "$data/fat/$1.tmp"
  head -c $(($2 * $3)) /dev/urandom | split -b "$3" -a 4 -d --additional-suffix=.dat - "$data/fat/$1.tmp/f"
  mv "$data/fat/$1.tmp" "$data/fat/$1"
}
# fusefat is far slower than exfat-fuse (100 small files take about a second): smaller sets.
make_set small 1000 4096
make_set large 1 $((256 << 20))
make_set small100 100 4096
make_set large32 1 $((32 << 20))
rm -rf "$results" && mkdir -p "$results" "$mnt"
loop=""
cleanup() {
  umount "$mnt" 2>/dev/null || true
  [ -z "$loop" ] || losetup -d "$loop" 2>/dev/null || true
  rm -f "$data/fat/fs.img"
}
trap cleanup EXIT

mount_kind() {
  cleanup
  loop=""
  truncate -s 2G "$data/fat/fs.img"
  case $1 in
    exfat)
      mkfs.exfat "$data/fat/fs.img" >/dev/null
      loop=$(losetup -f --show "$data/fat/fs.img")
      mount.exfat-fuse "$loop" "$mnt" >/dev/null 2>&1
      ;;
    fat)
      mkfs.fat -F 32 "$data/fat/fs.img" >/dev/null
      fusefat -o rw+ "$data/fat/fs.img" "$mnt" >/dev/null 2>&1
      ;;
  esac
}

field() { awk -F, -v cmd="$2" -v col="$3" '$1 == cmd { print $col }' "$results/$1.csv"; }
ms() { awk -v s="$1" 'BEGIN { printf "%.0f", s * 1000 }'; }
span() { echo "$(ms "$(field "$1" "$2" 4)") ($(ms "$(field "$1" "$2" 7)")–$(ms "$(field "$1" "$2" 8)"))"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "| File system, data | cp, ms: median (min–max) | copy_bench, ms: median (min–max) | Ratio | without the end-of-run flush, ms | Ratio |"
echo "|---|---|---|---|---|---|"
for kind in exfat fat; do
  mount_kind "$kind"
  sets="small large"
  [ "$kind" = fat ] && sets="small100 large32"
  for set in $sets; do
    name=$kind-$set
    hyperfine --style basic --runs "$runs" --warmup 1 \
      --prepare "rm -rf '$mnt/dst' && mkdir '$mnt/dst' && sync" \
      --export-csv "$results/$name.csv" \
      -n cp "cp $data/fat/$set/* '$mnt/dst/'" \
      -n copy_bench "'$bench' '$data/fat/$set' '$mnt/dst'" \
      -n no_flush "'$bench' --no-flush '$data/fat/$set' '$mnt/dst'" >"$results/$name.log"
    case $set in
      small) label="1,000 files of 4 KiB" ;;
      large) label="one 256 MiB file" ;;
      small100) label="100 files of 4 KiB" ;;
      large32) label="one 32 MiB file" ;;
    esac
    echo "| $kind, $label | $(span "$name" cp) | $(span "$name" copy_bench) | $(ratio "$(field "$name" copy_bench 4)" "$(field "$name" cp 4)") | $(span "$name" no_flush) | $(ratio "$(field "$name" no_flush 4)" "$(field "$name" cp 4)") |"
  done
done
