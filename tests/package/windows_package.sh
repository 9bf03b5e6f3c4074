#!/usr/bin/env bash
# The Windows packages as a user gets them, under wine in a prefix of their own:
#   windows_package.sh BUILD
# BUILD is what scripts/package-windows.sh takes. The zip runs from a folder with spaces and
# Japanese in its name; the MSI installs without administrator rights into the user's own
# programs folder with a Start menu entry and an uninstall entry, and uninstalling it, with a
# settings file written beside the program, leaves none of them behind.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?usage: $0 BUILD}" && pwd)
work=$(mktemp -d)
# No Mono or Gecko: their installers would ask on a display.
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "windows package: $*" >&2; exit 1; }

"$repo/scripts/package-windows.sh" "$build" "$work/out" >"$work/made.txt"
zip_file=$(sed -n '1p' "$work/made.txt")
msi_file=$(sed -n '2p' "$work/made.txt")

mkdir -p "$WINEPREFIX"
wineserver -p || true
wine wineboot >/dev/null 2>&1
unix_path() { realpath -m "$(winepath -u "$(wine cmd /c echo "$1" 2>/dev/null | tr -d '\r')" 2>/dev/null)"; }
local_app_data=$(unix_path '%LOCALAPPDATA%')
app_data=$(unix_path '%APPDATA%')
start_menu=$app_data/Microsoft/Windows/Start\ Menu/Programs
[ -d "$local_app_data" ] || fail "no %LOCALAPPDATA% in the prefix"

# Runs and ends on its own: each DLL it loads was found (wine says only "exit 53" otherwise).
starts() { wine "$1" --version >/dev/null 2>&1 || fail "$1 --version ended with $?"; }

# Portable: unpacked anywhere, it runs from there.
stick="$WINEPREFIX/drive_c/USB メモリ"
mkdir -p "$stick"
(cd "$stick" && unzip -q "$zip_file")
for file in Sorvel.exe sorvel-copy.exe Sorvel.html qt.conf platforms/qwindows.dll \
            styles/qwindowsvistastyle.dll translations/qtbase_ja.qm; do
  [ -f "$stick/Sorvel/$file" ] || fail "the zip has no Sorvel\\$file"
done
starts "$stick/Sorvel/Sorvel.exe"

# The key's values and subkeys; nothing when there is no such key.
registry() { wine reg query "$1" /s >"$work/reg.txt" 2>&1 && tr -d '\r' <"$work/reg.txt" || true; }
installed=$local_app_data/Programs/Sorvel
files() { find "$WINEPREFIX/drive_c" -path "$WINEPREFIX/drive_c/windows/temp" -prune -o -print | sort; }
files >"$work/before.txt"
wine msiexec /i "$(winepath -w "$msi_file")" /qn >/dev/null 2>&1 || fail "msiexec /i ended with $?"
[ -f "$installed/Sorvel.exe" ] || fail "nothing installed in $installed"
[ -f "$installed/platforms/qwindows.dll" ] || fail "no platform plugin installed"
[ -f "$start_menu/Sorvel.lnk" ] || fail "no Start menu entry"
uninstall_entries=$(registry 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall'; registry 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall')
grep -q 'DisplayName.*Sorvel' <<<"$uninstall_entries" || fail "no uninstall entry"
product=$(msiinfo export "$msi_file" Property | tr -d '\r' | sed -n 's/^ProductCode\t//p')
grep -q "Uninstall\\\\$product" <<<"$uninstall_entries" || fail "no uninstall entry for $product"
starts "$installed/Sorvel.exe"
[ -f "$installed/Sorvel.ini" ] || printf '[Sorvel]\r\n' >"$installed/Sorvel.ini"

wine msiexec /x "$product" /qn >/dev/null 2>&1 || fail "msiexec /x ended with $?"
[ ! -e "$installed" ] || fail "left behind: $(find "$installed" | head -n5 | tr '\n' ' ')"
files >"$work/after.txt"
# What stays is the system's: the user's programs folder (a known folder, shared by every per-user
# program) and Windows Installer's own folders, empty.
left=$(comm -13 "$work/before.txt" "$work/after.txt" |
       grep -v -x -e "$local_app_data/Programs" -e "$WINEPREFIX/drive_c/windows/Installer" \
                  -e "$app_data/Microsoft/Installer" || true)
[ -z "$left" ] || fail "left behind: $left"
[ ! -e "$start_menu/Sorvel.lnk" ] || fail "the Start menu entry is left"
left=$(registry 'HKCU\Software\Sorvel')
[ -z "$left" ] || fail "left in the registry: $left"
uninstall_entries=$(registry 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall'; registry 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall')
! grep -q 'DisplayName.*Sorvel' <<<"$uninstall_entries" || fail "the uninstall entry is left"
echo "windows package: zip runs from \"C:\\USB メモリ\\Sorvel\"; the MSI installs into %LOCALAPPDATA%\\Programs\\Sorvel and uninstalls leaving nothing"
