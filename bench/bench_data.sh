# The benchmarks' shared data, made once in $data: sourced by the benchmark scripts.
# B1: one 1 GiB random file; B2: 10,000 files of 4 KiB; mixed: 2,000 files, 2 GiB; b100k: 100,000
# files of 4 KiB; tree4k: 100,000 files of 4 KiB in 1,000 folders; b3: 100 files of 4 KiB with a
# destination where each name is taken up to [500] (or [999]).

random_file() { head -c "$2" /dev/urandom >"$1"; }

make_b1() {
  [ -f "$data/b1/big.bin" ] && return
  mkdir -p "$data/b1" && random_file "$data/b1/big.bin" 1073741824
}
make_b2() {
  [ -d "$data/b2" ] && return
  mkdir -p "$data/b2.tmp"
  head -c $((10000 * 4096)) /dev/urandom | split -b 4096 -a 5 -d --additional-suffix=.dat - "$data/b2.tmp/f"
  mv "$data/b2.tmp" "$data/b2"
}
# 2,000 files, 2 GiB: 1,500 small ones of 4 to 252 KiB, 490 of 1 MiB and 10 of 137 MiB, mixed.
make_mixed() {
  [ -d "$data/mixed" ] && return
  mkdir -p "$data/mixed.tmp"
  local i size
  for i in $(seq 0 1999); do
    if [ $((i % 200)) -eq 100 ]; then size=$((137 << 20))
    elif [ $((i % 4)) -eq 1 ]; then size=$((1 << 20))
    else size=$(((i * 37 % 63 + 1) * 4096))
    fi
    random_file "$(printf '%s/m%04d.bin' "$data/mixed.tmp" "$i")" "$size"
  done
  mv "$data/mixed.tmp" "$data/mixed"
}
# 100,000 files of 4 KiB in one folder.
make_b100k() {
  [ -d "$data/b100k" ] && return
  mkdir -p "$data/b100k.tmp"
  head -c $((100000 * 4096)) /dev/urandom | split -b 4096 -a 6 -d --additional-suffix=.dat - "$data/b100k.tmp/f"
  mv "$data/b100k.tmp" "$data/b100k"
}
# tree4k: 100,000 files of 4 KiB in 1,000 folders (ten folders of ten folders of ten, 100 files in
# each) and an empty readme.txt beside the first ten.
make_tree4k() {
  [ -d "$data/tree4k" ] && return
  local a b c dir
  for a in 0 1 2 3 4 5 6 7 8 9; do
    for b in 0 1 2 3 4 5 6 7 8 9; do
      for c in 0 1 2 3 4 5 6 7 8 9; do
        dir="$data/tree4k.tmp/a$a/b$b/c$c"
        mkdir -p "$dir"
        head -c $((100 * 4096)) /dev/urandom | split -b 4096 -a 2 -d --additional-suffix=.dat - "$dir/IMG_"
      done
    done
  done
  # The window starts in a saved folder only when it holds a file of its own.
  : >"$data/tree4k.tmp/readme.txt"
  mv "$data/tree4k.tmp" "$data/tree4k"
}
# 100 files of 4 KiB, and a destination NAMEdst where each name is taken up to [UPTO].
make_b3() {
  local name=$1 upto=$2
  [ -d "$data/${name}dst" ] && return
  if [ ! -d "$data/b3" ]; then
    mkdir -p "$data/b3.tmp"
    head -c $((100 * 4096)) /dev/urandom | split -b 4096 -a 3 -d --additional-suffix=.dat - "$data/b3.tmp/f"
    mv "$data/b3.tmp" "$data/b3"
  fi
  mkdir -p "$data/${name}dst.tmp"
  (cd "$data/b3" && for f in *.dat; do
     echo "$f"
     for n in $(seq -w 1 "$upto"); do echo "${f%.dat}[$n].dat"; done
   done) | (cd "$data/${name}dst.tmp" && xargs touch)
  mv "$data/${name}dst.tmp" "$data/${name}dst"
}
