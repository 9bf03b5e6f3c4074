#!/usr/bin/env bash
# The program as a user installs it. From the build folder (argument 1): install into a temporary
# DESTDIR and check what lands where, validate the desktop entry and the AppStream data, build the
# Debian package with CPack, check its dependencies, unpack it with dpkg-deb and run the unpacked
# program's command line (e2e/command_line.sh, with the widget probe plugin of argument 2), and run
# lintian on the package when it is installed.
set -euo pipefail
build=$1
probe_plugin=$2
here=$(cd "$(dirname "$0")" && pwd)

for tool in desktop-file-validate appstreamcli dpkg-deb dpkg-shlibdeps file man cpack; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

root=$work/root
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
app_id=$(sed -n 's/^SORVEL_APP_ID:STRING=//p' "$build/CMakeCache.txt")
for path in usr/bin/Sorvel usr/share/sorvel/Sorvel.html \
            "usr/share/applications/$app_id.desktop" "usr/share/metainfo/$app_id.metainfo.xml" \
            usr/share/icons/hicolor/scalable/apps/sorvel.svg \
            usr/share/icons/hicolor/{16x16,22x22,24x24,32x32,48x48,64x64,128x128,256x256}/apps/sorvel.png \
            usr/share/man/man1/sorvel.1.gz usr/share/man/ja/man1/sorvel.1.gz usr/bin/sorvel-copy \
            usr/share/man/man1/sorvel-copy.1.gz usr/share/man/ja/man1/sorvel-copy.1.gz \
            usr/share/doc/sorvel/copyright usr/share/doc/sorvel/changelog.gz; do
  [ -f "$root/$path" ] || fail "the installation lacks /$path"
done
[ "$(readlink "$root/usr/bin/sorvel")" = Sorvel ] || fail "/usr/bin/sorvel is no link to Sorvel"
for size in 16 22 24 32 48 64 128 256; do
  file "$root/usr/share/icons/hicolor/${size}x$size/apps/sorvel.png" | grep -q "$size x $size" ||
    fail "the ${size}px icon is not ${size}px"
done
grep -qx 'Exec=sorvel %F' "$root/usr/share/applications/$app_id.desktop" || fail "Exec takes no files"
grep -qx 'StartupWMClass=Sorvel' "$root/usr/share/applications/$app_id.desktop" ||
  fail "StartupWMClass is not the window's class"
desktop-file-validate "$root/usr/share/applications/$app_id.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml" || fail "AppStream data"
# Every manual page formats without a warning.
for page in man1/sorvel man1/sorvel-copy ja/man1/sorvel ja/man1/sorvel-copy; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \
             "$root/usr/share/man/$page.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "manual page $page: $warnings"
done
# The command line's program needs no Qt.
! ldd "$root/usr/bin/sorvel-copy" | grep -q Qt || fail "sorvel-copy links Qt"

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
debs=("$work"/deb/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb: ${debs[*]}"
deb=${debs[0]}
depends=$(dpkg-deb -f "$deb" Depends)
for dep in fonts-ipafont-gothic xdg-utils libqt6widgets6 libqt6gui6 libqt6core6 libc6 libstdc++6; do
  [[ ", $depends," == *", $dep"[\ ,]* ]] || fail "Depends lacks $dep: $depends"
done
[ "$(dpkg-deb -f "$deb" Recommends)" = qt6-translations-l10n ] || fail "Qt's translations not recommended"
echo "package: $(basename "$deb"), Depends: $depends"

unpacked=$work/unpacked
dpkg-deb -x "$deb" "$unpacked"
file "$unpacked/usr/bin/Sorvel" | grep -q ', stripped' || fail "the packaged program is not stripped"
bash "$here/../e2e/command_line.sh" "$unpacked/usr/bin" "$probe_plugin" || fail "the unpacked program"

if command -v lintian >/dev/null; then
  # Info tags are listed; an error or a warning fails.
  lintian --display-info --fail-on error,warning "$deb" || fail "lintian"
else
  echo "lintian is not installed: the package was not checked by it"
fi
echo "package: installed, validated, built, unpacked and run"
