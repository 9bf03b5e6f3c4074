# What the end-to-end roads share, sourced by each: a display of their own, and the probe's view
# of the controls. The road sets `probe` (the probe's file), `pid` (the program's), `shots` and
# `road` (the screenshots' folder and name) and defines `fail`.

# Runs the road again under a display of its own. Two servers started at once by "xvfb-run -a"
# can pick the same display and one of them then fails before the road runs; only that case is
# tried again. The road calls road_started first thing under the display.
rerun_under_xvfb() {
  export SORVEL_E2E_INNER=1
  local started status attempt
  started=$(mktemp)
  # shellcheck disable=SC2064  # the file's name is fixed now
  trap "rm -f '$started'" EXIT
  export SORVEL_E2E_STARTED=$started
  for attempt in 1 2 3 4 5; do
    rm -f "$started"
    status=0
    xvfb-run -a -s "-screen 0 1280x1024x24" bash "$@" || status=$?
    [ -e "$started" ] && exit "$status"
    echo "Xvfb did not start (attempt $attempt), trying again"
    sleep "$((RANDOM % 3 + 1))"
  done
  echo "FAIL: Xvfb did not start"
  exit 1
}
road_started() { : > "$SORVEL_E2E_STARTED"; }

# The control's line from the probe: name x y width height visible enabled text.
control() { awk -F'\t' -v n="$1" '$1 == n { print; exit }' "$probe" 2>/dev/null; }
field() { control "$1" | cut -f"$2"; }
# Waits until the control's field holds the value (`wait_seconds`, 60 unless set).
wait_for() {
  local name=$1 column=$2 want=$3 what=$4
  for _ in $(seq $((${wait_seconds:-60} * 10))); do
    [ "$(field "$name" "$column")" = "$want" ] && return 0
    kill -0 "$pid" 2>/dev/null || fail "the program ended while waiting for $what"
    sleep 0.1
  done
  fail "$what: $name shows '$(field "$name" "$column")', not '$want'"
}
shot() { [ -z "$shots" ] || { mkdir -p "$shots"; import -window root "$shots/e2e_${road}_$1.png" || true; }; }
# After a press on Start: waits `tenths` of a second at most until `dest` holds `count` files and
# Start shows again (the run hides it while it copies), then takes their names into `copies`.
wait_for_copies() {
  local dest=$1 count=$2 tenths=$3
  for _ in $(seq "$tenths"); do
    [ "$(find "$dest" -type f | wc -l)" -ge "$count" ] && [ "$(field cmd_Start 6)" = 1 ] && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended during the copy run"
    sleep 0.1
  done
  shot copied
  mapfile -t copies < <(cd "$dest" && ls -1)
  [ "${#copies[@]}" -eq "$count" ] || fail "expected $count copies, found ${#copies[@]}: ${copies[*]:-}"
}
