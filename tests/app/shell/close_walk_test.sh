#!/usr/bin/env bash
# File > Close of a running document as an operator meets it, on a 1280x800 X server with a
# window manager (Xvfb and openbox), driven by keys: the demo station collects from the
# simulators on the station's session bus; File > Close, Yes to closing while frame processing is
# active; at the save question the results file (its length) does not grow while the question
# waits; Cancel starts the run again in the same files; File > Close again
# answered to the end. Screenshots go to build/artifacts/close-walk-*.png.
# Runs inside the station's session bus (the test's command starts it). Skips (77), saying so,
# when Xvfb, openbox or the X tools are missing.
#   close_walk_test.sh BUILD_DIR
set -uo pipefail
build=$1
shell_tests=$(cd "$(dirname "$0")" && pwd)
here=$(cd "$shell_tests/../../.." && pwd)
# shellcheck source=tests/app/shell/x_session.sh
. "$shell_tests/x_session.sh"
# shellcheck source=scripts/lib/station.sh
. "$here/scripts/lib/station.sh"
x_session_require Xvfb openbox xdotool xprop xwininfo import
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || { echo "SKIP: no session bus (run under dbus-run-session)"; exit 77; }

shots=${CLOSE_WALK_SHOTS:-$build/artifacts}
mkdir -p "$shots"
work=$(mktemp -d /tmp/sorvane-close-walk.XXXXXX)
finish() {
  local status=$?
  station_cleanup
  x_session_stop
  rm -rf "$work"
  exit "$status"
}
trap finish EXIT
shot() { import -window root "$shots/close-walk-$1.png" 2>/dev/null; }
fail() {
  echo "FAIL: $*"
  shot failed
  station_log_tail 20
  exit 1
}

x_session_start
# A station that collects frame after frame with the simulators' clock 20 times as fast: a
# File > Close finds a frame being collected.
x_station_start --interval 0 --time-scale 20 --no-positioner
station_wait_records 3 180 || fail "the run saved no 3 records"
results=$(station_results)
echo "collecting into $results"

# The records on disk: rlt-check's count, once it has found the file's length to hold exactly
# the records its header counts (no bytes past them, none missing); -1 otherwise.
records_on_disk() {
  "$build/tools/rlt-check/rlt-check" "$results" >"$work/records.out" 2>&1 &&
    ! grep -qE '^beyond count|does not read' "$work/records.out" &&
    sed -n 's/^records: //p' "$work/records.out" | grep . || echo -1
}
bytes_on_disk() { stat -c %s "$results"; }
frames_started() { station_frames_started; }

# The message box in front: a window of the program's own named like the program, focused. The
# boxes' text does not reach the X clipboard, so a box is told by the status log around it.
box_window() { xdotool search --onlyvisible --name '^Sorvane$' 2>/dev/null | head -1; }
box=
box_up() {
  box=$(box_window)
  [ -n "$box" ] && [ "$(focus_window)" = "$box" ]
}
other_box_up() { local before=$1; box_up && [ "$box" != "$before" ]; }
close_stops() { grep -c "Stop since close of the document was requested" "$(station_log)"; }
stops_before=0
stopped_for_close() { [ "$(close_stops)" -gt "$stops_before" ]; }

# File > Close by keys, Yes to closing while frame processing is active when that is asked (a
# close between two frames stops at once): ends with the save question up, the run stopped.
close_by_keys() {
  local started
  activate "$main"
  started=$(frames_started)
  stops_before=$(close_stops)
  next_frame() { [ "$(frames_started)" -gt "$started" ]; }
  wait_for 60 next_frame || fail "no frame started"
  open_menu f
  # The box comes up in the menu's stead (a small window of the program's own, as a menu is).
  xdotool key c
  wait_for 60 box_up || fail "File > Close brought no box"
  if stopped_for_close; then
    echo "File > Close between two frames: the run stopped at once"
  else
    echo "File > Close while a frame is collected: asked whether to close even so"
    shot "$1-close-while-active"
    local asked=$box
    xdotool key y
    wait_for 60 other_box_up "$asked" || fail "Yes brought no save question"
    wait_for 60 stopped_for_close || fail "the run was not stopped before the save question"
  fi
}

# The save question waits and the file does not grow: looked at twice, two frame periods apart,
# with no frame started in between. The records it holds into at_question.
check_file_still() {
  local on_disk bytes period started until
  on_disk=$(records_on_disk)
  bytes=$(bytes_on_disk)
  [ "$on_disk" -gt 0 ] || fail "at the question the file does not read whole: $(tr '\n' ' ' <"$work/records.out")"
  period=$(frame_period)
  started=$(frames_started)
  until=$((SECONDS + 2 * period + 1))
  period_over() { [ "$SECONDS" -ge "$until" ]; }
  wait_for $((2 * period + 5)) period_over
  if [ "$(bytes_on_disk)" != "$bytes" ] || [ "$(records_on_disk)" != "$on_disk" ]; then
    fail "the file went from $on_disk records ($bytes bytes) to $(records_on_disk) ($(bytes_on_disk) bytes) under the question"
  fi
  [ "$(frames_started)" = "$started" ] || fail "a frame started under the question"
  box_up || fail "the save question went away by itself"
  echo "the save question is up; two frame periods ($period s each) apart the file holds $on_disk records"
  at_question=$on_disk
}
# The time between the last two frames' starts in the status log, in whole seconds (at least 1).
frame_period() {
  grep "Starting data collection for frame" "$(station_log)" | tail -n 2 | grep -oE '[0-9]{2}:[0-9]{2}:[0-9]{2}' |
    awk -F: '{ t[NR] = $1 * 3600 + $2 * 60 + $3 } END { d = t[2] - t[1]; if (d < 1) d = 1; print d }'
}

close_by_keys 1
check_file_still
first_count=$at_question
shot 2-save-question
xdotool key Escape
cancelled() { grep -qF "Close cancelled; the run goes on where it stopped, in the same files." "$(station_log)"; }
wait_for 60 cancelled || fail "no word that the run goes on in the same files"
more_records() { [ "$(records_on_disk)" -ge $((first_count + 2)) ]; }
wait_while_alive "$app_pid" 120 more_records || fail "no records added after Cancel (the file holds $(records_on_disk))"
[ "$(station_results)" = "$results" ] || fail "the run went on in $(station_results), not $results"
echo "after Cancel the run goes on in $results: $(records_on_disk) records"
shot 3-cancelled-goes-on

# Closed again, every question answered Yes: the file keeps the records it held at the question,
# whole, and the document's windows go.
close_by_keys 4
check_file_still
kept=$at_question
shot 5-save-question-again
[ "$kept" -gt "$first_count" ] || fail "the file held $kept records at the second question, $first_count at the first"
asked=$box
xdotool key y
document_closed() { ! xdotool search --onlyvisible --name "$(basename "$results")" >/dev/null 2>&1; }
# Any further save question (the interferograms' file) answered Yes as well.
closed_or_asked() { document_closed || other_box_up "$asked"; }
while wait_for 60 closed_or_asked && ! document_closed; do
  echo "one more save question: Yes"
  asked=$box
  xdotool key y
done
document_closed || fail "the document's windows stayed after the questions"
shot 6-closed
"$build/tools/rlt-check/rlt-check" "$results" >"$work/check.out" 2>&1
echo "after the close: the file's length holds $(records_on_disk) records; rlt-check: $(tr '\n' ' ' <"$work/check.out")"
[ "$(records_on_disk)" = "$kept" ] || fail "the closed file holds $(records_on_disk) records, $kept at its question"
"$build/tools/rlt-check/rlt-check" "$results" >"$work/check.out" || fail "the closed file does not read: $(cat "$work/check.out")"
grep -q "^records: $kept$" "$work/check.out" || fail "rlt-check: $(cat "$work/check.out")"
echo "closed: $results holds $kept records, whole"
echo PASS
