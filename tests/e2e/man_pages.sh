#!/usr/bin/env bash
# The Japanese manual pages, as man shows them under a Japanese locale, hold no space inside a
# sentence: a line break in the source must not become one.
# Usage: man_pages.sh PAGE...   Exit 77 means skipped, with the reason printed.
set -euo pipefail
command -v man >/dev/null || { echo "SKIPPED: man is not installed (package man-db)"; exit 77; }
status=0
for page in "$@"; do
  shown=$(LANG=ja_JP.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null | col -b)
  # One space between two Japanese characters; the wider gaps are the layout's columns.
  if grep -nP '[\x{3000}-\x{30FF}\x{3400}-\x{9FFF}\x{FF00}-\x{FFEF}] (?! )[\x{3000}-\x{30FF}\x{3400}-\x{9FFF}\x{FF00}-\x{FFEF}]' \
       <<<"$shown"; then
    echo "FAILED: $page has a space inside a Japanese sentence (above)"
    status=1
  fi
done
exit $status
