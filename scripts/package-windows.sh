#!/usr/bin/env bash
# Makes the Windows packages from a Windows build: a portable zip and a per-user MSI.
#   package-windows.sh [BUILD [OUT]]
# BUILD (build-windows) is a cross build whose bin/ holds Sorvel.exe, sorvel-copy.exe and
# Sorvel.html; its CMakeCache.txt names the Qt it was built with (Qt6_DIR), else SORVEL_QT_PREFIX
# does, else scripts/build-qt-windows.sh gives it. OUT (BUILD/package) gets
#   Sorvel-<version>-windows-x64.zip  the folder Sorvel\ to unpack and run anywhere, a USB stick too
#   Sorvel-<version>-x64.msi          installs into %LOCALAPPDATA%\Programs\Sorvel without
#                                     administrator rights: a Start menu entry, an uninstall entry
# Both hold the programs, the Qt and mingw DLLs they load, the platform and style plugins, Qt's
# Japanese texts and the help page; the settings file Sorvel.ini is written beside Sorvel.exe.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build-windows}" && pwd)
out=${2:-$build/package}
mkdir -p "$out"
out=$(cd "$out" && pwd)
source "$repo/scripts/install-packages.sh"
install_missing zip wixl msitools binutils-mingw-w64-x86-64 g++-mingw-w64-x86-64-posix imagemagick

programs=(Sorvel.exe sorvel-copy.exe)
for file in "${programs[@]}" Sorvel.html; do
  [ -f "$build/bin/$file" ] || { echo "$build/bin/$file is missing: give the folder of a Windows build" >&2; exit 2; }
done
qt=${SORVEL_QT_PREFIX:-}
if [ -z "$qt" ] && [ -f "$build/CMakeCache.txt" ]; then
  qt_dir=$(sed -n 's/^Qt6_DIR:[A-Z]*=//p' "$build/CMakeCache.txt")
  [ -z "$qt_dir" ] || qt=$(cd "$qt_dir/../../.." && pwd)
fi
[ -n "$qt" ] || qt=$("$repo/scripts/build-qt-windows.sh" | tail -n1)
version=$(sed -n 's/^project(Sorvel VERSION \([0-9.]*\).*/\1/p' "$repo/CMakeLists.txt")
[ -n "$version" ] || { echo "no version in CMakeLists.txt" >&2; exit 1; }

stage=$out/stage
app=$stage/Sorvel
rm -rf "$stage"
mkdir -p "$app/platforms" "$app/styles" "$app/translations"
for file in "${programs[@]}" Sorvel.html; do cp "$build/bin/$file" "$app/"; done
cp "$qt/plugins/platforms/qwindows.dll" "$app/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$app/styles/"
cp "$qt/translations/qtbase_ja.qm" "$app/translations/"
# Qt looks for its plugins and texts beside the program, wherever the folder is.
printf '[Paths]\r\nPrefix = .\r\nPlugins = .\r\nTranslations = translations\r\n' >"$app/qt.conf"

# The DLLs the programs and plugins import, and those these import in turn, from Qt's prefix and
# the compiler's runtime; the system's own are left to the system.
runtime_dirs=("$qt/bin" "$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")"
              /usr/x86_64-w64-mingw32/lib)
imports() { x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p'; }
pending=("$app"/*.exe "$app"/platforms/*.dll "$app"/styles/*.dll)
while [ ${#pending[@]} -gt 0 ]; do
  binary=${pending[0]}
  pending=("${pending[@]:1}")
  while read -r dll; do
    [ -e "$app/$dll" ] && continue
    for dir in "${runtime_dirs[@]}"; do
      if [ -f "$dir/$dll" ]; then
        cp "$dir/$dll" "$app/$dll"
        pending+=("$app/$dll")
        break
      fi
    done
  done < <(imports "$binary")
done
find "$app" -name '*.exe' -o -name '*.dll' | while read -r binary; do
  x86_64-w64-mingw32-strip --strip-unneeded "$binary"
done

zip_file=$out/Sorvel-$version-windows-x64.zip
rm -f "$zip_file"
(cd "$stage" && zip -q -r -X -9 "$zip_file" Sorvel)

# The installer's description: one component for each folder, each kept by a value under the
# user's own registry key, as a per-user install has it, and each folder removed on uninstall.
icon=$out/sorvel.ico
convert "$repo"/src/app/data/icons/hicolor/{16x16,32x32,48x48,256x256}/apps/sorvel.png "$icon"
# GUIDs that stay the same from version to version, so that a new version replaces the old.
upgrade_code=6F1C2D7A-3B52-4E8B-9A0D-5C4E7F21B903
component_guid() { printf 'sorvel-component-%s' "$1" | md5sum | sed -E 's/^(.{8})(.{4})(.{4})(.{4})(.{12}).*/\1-\2-\3-\4-\5/'; }
xml() { sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/"/\&quot;/g' <<<"$1"; }
wxs=$out/sorvel.wxs
{
  cat <<EOF
<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="*" Name="Sorvel" Version="$version" Manufacturer="Sorvel Project" Language="1041"
           Codepage="65001" UpgradeCode="$upgrade_code">
    <Package InstallerVersion="500" Compressed="yes" InstallScope="perUser"
             Description="Sorvel $version" Manufacturer="Sorvel Project" SummaryCodepage="65001"/>
    <Media Id="1" Cabinet="sorvel.cab" EmbedCab="yes"/>
    <MajorUpgrade DowngradeErrorMessage="新しい版の Sorvel がすでにインストールされています。"/>
    <Icon Id="sorvel.ico" SourceFile="sorvel.ico"/>
    <Property Id="ARPPRODUCTICON" Value="sorvel.ico"/>
    <Property Id="ARPNOMODIFY" Value="1"/>
    <Property Id="ARPNOREPAIR" Value="1"/>
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory Id="ProgramMenuFolder"/>
      <Directory Id="LocalAppDataFolder">
        <Directory Id="ProgramsFolder" Name="Programs">
          <Directory Id="INSTALLDIR" Name="Sorvel">
EOF
  components=()
  for dir in "" platforms styles translations; do
    id=${dir:-main}
    components+=("$id")
    [ -z "$dir" ] || echo "            <Directory Id=\"dir_$id\" Name=\"$dir\">"
    echo "            <Component Id=\"c_$id\" Guid=\"$(component_guid "$id")\">"
    echo "              <RegistryValue Root=\"HKCU\" Key=\"Software\\Sorvel\\Installed\" Name=\"$id\" Type=\"integer\" Value=\"1\" KeyPath=\"yes\"/>"
    echo "              <RemoveFolder Id=\"rm_$id\" On=\"uninstall\"/>"
    n=0
    for file in "$app/$dir"/*; do
      [ -f "$file" ] || continue
      n=$((n + 1))
      echo "              <File Id=\"f_${id}_$n\" Name=\"$(xml "$(basename "$file")")\" Source=\"$(xml "${file#"$out"/}")\"/>"
    done
    if [ -z "$dir" ]; then
      echo "              <Shortcut Id=\"start_menu\" Directory=\"ProgramMenuFolder\" Name=\"Sorvel\" Target=\"[INSTALLDIR]Sorvel.exe\" WorkingDirectory=\"INSTALLDIR\" Icon=\"sorvel.ico\"/>"
    fi
    echo "            </Component>"
    [ -z "$dir" ] || echo "            </Directory>"
  done
  cat <<EOF
          </Directory>
        </Directory>
      </Directory>
    </Directory>
    <Feature Id="Sorvel" Level="1">
EOF
  for id in "${components[@]}"; do echo "      <ComponentRef Id=\"c_$id\"/>"; done
  cat <<EOF
    </Feature>
  </Product>
</Wix>
EOF
} >"$wxs"
msi_file=$out/Sorvel-$version-x64.msi
# wixl takes the sources' paths relative to the folder it runs in.
(cd "$out" && wixl --arch x64 -o "$msi_file" "$wxs")
# The settings file the program writes beside itself goes with it, so that uninstalling leaves no
# folder behind; wixl has no element for that row.
tables=$out/tables
rm -rf "$tables"
mkdir -p "$tables"
(cd "$tables" && msiinfo export "$msi_file" RemoveFile >RemoveFile.idt)
printf 'rm_settings\tc_main\tSorvel.ini\tINSTALLDIR\t2\r\n' >>"$tables/RemoveFile.idt"
(cd "$tables" && msibuild "$msi_file" -i RemoveFile.idt)
rm -rf "$tables"
echo "$zip_file"
echo "$msi_file"
