# The benchmarks' shared data, made once in $data: sourced by the benchmark scripts.
# B1: one 1 GiB random file; B2: 10,000 files of 4 KiB; mixed: 2,000 files, 2 GiB.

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
