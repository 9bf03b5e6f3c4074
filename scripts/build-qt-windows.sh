#!/usr/bin/env bash
# Builds Qt for Windows (qtbase: Core, Gui, Widgets, Network, Test) with mingw-w64 from Debian's
# own source package, once per machine, and prints its install prefix.
#   build-qt-windows.sh                    builds it unless the cache has it, prints the prefix
#   build-qt-windows.sh --check            also builds a small Qt program with it, runs it under wine
#   build-qt-windows.sh --probe-program D  also puts that program in folder D, with the DLLs it
#                                          loads, as a stand-in for a window program to package
# The cache is ${SORVEL_CACHE:-/var/cache/sorvel}/qt-windows/<key>, the key a hash of the Qt
# version, the configure line and the toolchain file, so that a change to any of them builds anew.
set -euo pipefail
# Only the prefix goes to the standard output, which callers take as the path; all else to errors.
exec {prefix_out}>&1 1>&2
repo=$(cd "$(dirname "$0")/.." && pwd)
check=0
probe_into=""
case ${1:-} in
  --check) check=1 ;;
  --probe-program) probe_into=${2:?"usage: $0 --probe-program FOLDER"} ;;
  '') ;;
  *) echo "usage: $0 [--check | --probe-program FOLDER]" >&2; exit 2 ;;
esac

qt_version=6.4.2
toolchain=$repo/cmake/mingw-w64.cmake
jobs=${SORVEL_QT_JOBS:-$(nproc)}
# The host tools (moc, rcc, uic) come from Debian's own Qt of the same version.
configure=(-G Ninja -DCMAKE_BUILD_TYPE=Release
           -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
           -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
           # qwindows.dll does not link without Direct2D; Debian's source drops wintab.
           -DFEATURE_direct2d=ON -DFEATURE_tabletevent=OFF
           -DFEATURE_sql=OFF -DFEATURE_printsupport=OFF -DFEATURE_dbus=OFF
           # Qt's own zlib, so that the program needs no zlib1.dll.
           -DFEATURE_system_zlib=OFF)
packages=(dpkg-dev cmake ninja-build qt6-base-dev-tools qt6-translations-l10n
          g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
          binutils-mingw-w64-x86-64 wine wine64 fonts-wine)

key=$( { echo "$qt_version"; printf '%s\n' "${configure[@]}"; cat "$toolchain"; } | sha256sum | cut -c1-16)
cache=${SORVEL_CACHE:-/var/cache/sorvel}/qt-windows
prefix=$cache/$key
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo

# Builds into folder $1 a QtTest program against the prefix, with what it loads laid out as a
# program's folder is (DLLs, plugins, qt.conf, translations): it shows a window with Japanese text,
# reads Qt's Japanese translations where qt.conf says and uses each module built.
build_probe() {
  local work out=$1
  work=$(mktemp -d)
  mkdir -p "$work/src" "$out"
  cat >"$work/src/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.21)
project(qt_probe CXX)
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Network Test)
add_executable(qt_probe probe.cpp)
target_link_libraries(qt_probe PRIVATE Qt6::Widgets Qt6::Network Qt6::Test)
EOF
  cat >"$work/src/probe.cpp" <<'EOF'
#include <QApplication>
#include <QHostAddress>
#include <QLabel>
#include <QLibraryInfo>
#include <QTranslator>
#include <QtTest>
#include <cstdio>

class Probe : public QObject {
  Q_OBJECT
 private slots:
  void ShowsWindow() {
    QLabel label(QStringLiteral("コピー先"));
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    QCOMPARE(label.text(), QStringLiteral("コピー先"));
  }
  void ReadsJapaneseTranslations() {
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    QCOMPARE(translator.translate("QPlatformTheme", "Cancel"), QStringLiteral("キャンセル"));
  }
  void ParsesAddress() { QCOMPARE(QHostAddress(QHostAddress::LocalHost).toString(), QStringLiteral("127.0.0.1")); }
};

// "--version" answers as a program does, so that the program can stand in for one to package.
int main(int argc, char** argv) {
  if (argc == 2 && QByteArray(argv[1]) == "--version") {
    std::printf("Qt probe, Qt %s\n", qVersion());
    return 0;
  }
  QApplication app(argc, argv);
  Probe probe;
  return QTest::qExec(&probe, argc, argv);
}
#include "probe.moc"
EOF
  cmake -S "$work/src" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_AUTOMOC=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$work/build" >/dev/null
  cp "$work/build/qt_probe.exe" "$prefix"/bin/Qt6{Core,Gui,Widgets,Network,Test}.dll "$out/"
  mkdir -p "$out/platforms" "$out/styles" "$out/translations"
  cp "$prefix/translations/qtbase_ja.qm" "$out/translations/"
  printf '[Paths]\r\nPrefix = .\r\nPlugins = .\r\nTranslations = translations\r\n' >"$out/qt.conf"
  cp "$prefix/plugins/platforms/"{qwindows,qoffscreen}.dll "$out/platforms/"
  cp "$prefix/plugins/styles/qwindowsvistastyle.dll" "$out/styles/"
  local dll
  for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
    cp "$(x86_64-w64-mingw32-g++-posix -print-file-name="$dll")" "$out/"
  done
  rm -rf "$work"
}

# Runs the program of build_probe under wine: offscreen, and with the windows platform on Xvfb
# where there is one.
probe() {
  local work out platform
  work=$(mktemp -d)
  out=$work/program
  build_probe "$out"
  local platforms=(offscreen) failed=0 xvfb=""
  # The windows platform needs a display from wine's start on: its desktop process keeps the one
  # it started with.
  if command -v Xvfb >/dev/null; then
    exec {display_fd}<> <(:)
    Xvfb -displayfd "$display_fd" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    local display=""
    read -r -t 10 display <&"$display_fd" || true
    exec {display_fd}>&-
    if [ -n "$display" ]; then
      export DISPLAY=:$display
      platforms+=(windows)
    fi
  fi
  # No Mono or Gecko: their installers would ask on the display.
  export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  mkdir -p "$WINEPREFIX"
  wineserver -p || true
  wine wineboot >/dev/null 2>&1
  for platform in "${platforms[@]}"; do
    if wine "$out/qt_probe.exe" -platform "$platform" -o "$work/$platform.txt,txt" >/dev/null 2>&1; then
      echo "Qt probe under wine ($platform): passed" >&2
    else
      echo "Qt probe under wine ($platform): FAILED (exit $?)" >&2
      cat "$work/$platform.txt" >&2 2>/dev/null || true
      failed=1
    fi
  done
  wineserver -k 2>/dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
  return $failed
}

if [ ! -f "$prefix/.complete" ]; then
  source "$repo/scripts/install-packages.sh"
  install_missing "${packages[@]}"
  if [ ! -f /etc/apt/sources.list.d/sorvel-deb-src.sources ]; then
    $sudo tee /etc/apt/sources.list.d/sorvel-deb-src.sources >/dev/null <<'EOF'
# Sources for building Qt for Windows (scripts/build-qt-windows.sh).
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  fi
  $sudo mkdir -p "$cache"
  [ -w "$cache" ] || $sudo chown "$(id -u):$(id -g)" "$cache"
  # Two builds at once (two checkouts' scripts) build it once: the second waits and finds it.
  exec {lock}>"$cache/$key.lock"
  flock "$lock"
fi
if [ ! -f "$prefix/.complete" ]; then
  # A build that stopped short (or whose check failed) goes on where it was.
  work=$cache/build-$key
  rm -rf "$prefix"
  start=$(date +%s)
  if [ ! -f "$work/build/build.ninja" ]; then
    rm -rf "$work"
    mkdir -p "$work"
    $sudo apt-get update -qq
    (cd "$work" && apt-get source -qq qt6-base)
    src=$(find "$work" -maxdepth 1 -type d -name "qt6-base-$qt_version*" | head -n1)
    [ -n "$src" ] || { echo "apt-get source gave no qt6-base $qt_version" >&2; exit 1; }
    cmake -S "$src" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
          -DCMAKE_INSTALL_PREFIX="$prefix" "${configure[@]}"
  fi
  cmake --build "$work/build" --parallel "$jobs"
  cmake --install "$work/build"
  mkdir -p "$prefix/translations"
  cp /usr/share/qt6/translations/qtbase_ja.qm "$prefix/translations/"
  echo "Qt $qt_version for Windows built in $(( ($(date +%s) - start) / 60 )) min $(( ($(date +%s) - start) % 60 )) s" >&2
  probe
  rm -rf "$work"
  touch "$prefix/.complete"
elif [ "$check" -eq 1 ]; then
  probe
fi
[ -z "$probe_into" ] || build_probe "$probe_into"
echo "$prefix" >&"$prefix_out"
