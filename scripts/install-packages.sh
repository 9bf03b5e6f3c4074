# Installs the Debian packages named that are not installed yet (with sudo when not root).
# Sourced by the setup scripts: install_missing PACKAGE...
# What it prints goes to stderr: its callers print paths on stdout that others read. Tests run
# side by side may call it at once, and apt takes one caller at a time: they wait their turn.

# The packages named that are not installed, one a line.
missing_packages() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}

install_missing() {
  local missing sudo="" lock
  mapfile -t missing < <(missing_packages "$@")
  [ ${#missing[@]} -gt 0 ] || return 0
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  exec {lock}>"${TMPDIR:-/tmp}/sorvel-install-packages.lock"
  flock "$lock"
  # Another caller may have installed them meanwhile.
  mapfile -t missing < <(missing_packages "${missing[@]}")
  if [ ${#missing[@]} -gt 0 ]; then
    {
      echo "Installing: ${missing[*]}"
      $sudo apt-get update -qq
      DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
    } >&2
  fi
  exec {lock}>&-
}
