#!/bin/sh
# Runs a window test as a Japanese desktop runs the program: LANG=ja_JP.UTF-8, with Qt's
# Japanese translation installed. Makes the locale when it is missing.
# Usage: with_ja_locale.sh QT_TRANSLATIONS_DIR TEST [ARGS...]
set -eu
translations=$1
shift
if ! locale -a 2>/dev/null | grep -qix 'ja_JP\.utf-\{0,1\}8'; then
  command -v localedef >/dev/null 2>&1 || { echo "SKIP: localedef missing (apt-get install locales)"; exit 77; }
  localedef -i ja_JP -f UTF-8 ja_JP.UTF-8 2>/dev/null ||
    { echo "SKIP: localedef could not make ja_JP.UTF-8 (not root, or no locale sources)"; exit 77; }
fi
[ -f "$translations/qtbase_ja.qm" ] ||
  { echo "SKIP: $translations/qtbase_ja.qm missing (apt-get install qt6-translations-l10n)"; exit 77; }
exec env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG=ja_JP.UTF-8 "$@"
