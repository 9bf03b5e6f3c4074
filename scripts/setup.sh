#!/usr/bin/env bash
# Installs the Debian 12 packages Sorvel needs, then configures and builds.
#   setup.sh run [CMAKE ARGS]   what building and running need; builds the program alone (the
#                               first configuration leaves the tests and benchmarks out)
#   setup.sh test [CMAKE ARGS]  what the tests and benchmarks need too; builds everything
set -euo pipefail
cd "$(dirname "$0")/.."
profile=${1:-test}
[ $# -eq 0 ] || shift

# Building and running: the compiler, Qt, ICU, the JSON library and xxHash, the Japanese font,
# Qt's own texts in Japanese, the desktop's opener for Help.
run_packages=(g++ cmake ninja-build pkg-config qt6-base-dev libicu-dev nlohmann-json3-dev libxxhash-dev
              fonts-ipafont-gothic qt6-translations-l10n xdg-utils)
# The tests, the benchmarks and the package checks; the notification tests run on a private
# session bus (dbus-run-session).
packages=("${run_packages[@]}" libgtest-dev libgmock-dev
          xvfb xauth xdotool imagemagick dbus-daemon dbus-session-bus-common
          clang-14 libclang-rt-14-dev libfiu-dev fiu-utils hyperfine util-linux e2fsprogs strace
          fuse3 exfat-fuse exfatprogs fusefat dosfstools locales
          dpkg-dev file desktop-file-utils appstream lintian man-db rsync bc)
case $profile in
  run) wanted=("${run_packages[@]}") ;;
  test) wanted=("${packages[@]}") ;;
  *) echo "usage: $0 run|test [CMAKE ARGS]" >&2; exit 2 ;;
esac
source scripts/install-packages.sh
install_missing "${wanted[@]}"

if [ "$profile" = run ]; then
  # A build folder that exists keeps its own choice of tests, so a developer's stays whole.
  if [ ! -f build/CMakeCache.txt ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
          -DSORVEL_BUILD_TESTS=OFF -DSORVEL_BUILD_BENCH=OFF "$@"
  fi
  cmake --build build --target Sorvel
else
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DSORVEL_BUILD_TESTS=ON -DSORVEL_BUILD_BENCH=ON "$@"
  cmake --build build
fi
