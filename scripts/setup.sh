#!/usr/bin/env bash
# Installs the Debian 12 packages Sorvel needs to build, run and test, then configures and builds.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++ cmake ninja-build pkg-config qt6-base-dev libicu-dev nlohmann-json3-dev libgtest-dev libgmock-dev
          xvfb xauth xdotool fonts-ipafont-gothic imagemagick
          clang-14 libclang-rt-14-dev libfiu-dev fiu-utils hyperfine util-linux e2fsprogs strace
          qt6-translations-l10n locales fuse3 exfat-fuse exfatprogs fusefat dosfstools libxxhash-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build build
