#!/usr/bin/env bash
# Renders the application icon's PNG sizes from its SVG; run after changing the SVG and commit
# the PNGs with it (rsvg-convert, package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../src/app/data/icons/hicolor"
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "${size}x${size}/apps"
  rsvg-convert -w "$size" -h "$size" scalable/apps/sorvel.svg -o "${size}x${size}/apps/sorvel.png"
done
