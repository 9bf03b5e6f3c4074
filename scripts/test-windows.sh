#!/usr/bin/env bash
# Cross-builds for Windows with mingw-w64, warnings as errors, and runs the tests under wine.
# Qt for Windows is built once by scripts/build-qt-windows.sh, which prints where it lies.
set -euo pipefail
cd "$(dirname "$0")/.."
# The packaging tests' tools too: those tests run side by side and would each install them.
packages=(cmake ninja-build googletest g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
          mingw-w64-x86-64-dev binutils-mingw-w64-x86-64 wine wine64 libxxhash-dev nlohmann-json3-dev locales
          zip wixl msitools imagemagick)
source scripts/install-packages.sh
install_missing "${packages[@]}"
# The tests of the ANSI settings file run wine under a Japanese locale, which makes code page 932
# the ANSI one; glibc must know the locale for wine to take it.
if ! locale -a 2>/dev/null | grep -qx 'ja_JP.utf8'; then
  [ "$(id -u)" -eq 0 ] && sudo="" || sudo=sudo
  $sudo localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
fi

build=build-windows
qt_prefix=$(bash scripts/build-qt-windows.sh)
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSORVEL_WERROR=ON -DSORVEL_BUILD_BENCH=OFF \
      -DCMAKE_PREFIX_PATH="$qt_prefix"
cmake --build "$build"

# A prefix of the build's own; its server is started first, or wine's helpers hold ctest's
# output and every test waits for them. A missing DLL shows only as exit code 53, which ctest
# counts as a failure like any other.
export WINEPREFIX=$PWD/$build/wine WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
wineserver -p || true  # one left running by an earlier call serves as well
trap 'wineserver -k 2>/dev/null || true' EXIT
wine wineboot >/dev/null 2>&1 || { echo "wineboot failed: $?" >&2; exit 1; }
# Windows 10, and names beginning with "." not hidden, as on Windows itself (wine hides them).
wine reg add 'HKCU\Software\Wine' /v Version /d win10 /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine' /v ShowDotFiles /d Y /f >/dev/null 2>&1
# Wine leaves the QT_ variables out of a program's environment, ctest's QT_QPA_PLATFORM too; the
# prefix's own environment gives the window tests the offscreen platform.
wine reg add 'HKCU\Environment' /v QT_QPA_PLATFORM /d offscreen /f >/dev/null 2>&1
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
