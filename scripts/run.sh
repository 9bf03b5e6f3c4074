#!/usr/bin/env bash
# Installs what building and running need, builds the program alone and starts it; arguments
# go to the program (files to select, or a folder to open).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh run
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != offscreen ]; then
  echo "Sorvel is built (build/bin/Sorvel) but there is no display to show its window." >&2
  echo "Run this from a desktop session, or try it under a virtual display: xvfb-run -a build/bin/Sorvel" >&2
  exit 1
fi
exec build/bin/Sorvel "$@"
