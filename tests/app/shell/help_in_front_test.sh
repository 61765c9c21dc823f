#!/usr/bin/env bash
# F1 as a user presses it, on an X server with a window manager (Xvfb and openbox): in the
# Concentrations Text window and in Options > Diagnostics the help window comes up in front, on
# top of the stack, active, and belonging to the window it came from (its transient-for); no
# browser is asked for.
# Skips (77), saying so, when Xvfb, openbox or the X tools are missing.
#   help_in_front_test.sh BUILD_DIR
set -uo pipefail
build_dir=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/app/shell/x_session.sh
. "$here/x_session.sh"
x_session_require Xvfb openbox xdotool xprop xwininfo

work=$(mktemp -d /tmp/sorvane-help-front.XXXXXX)
finish() {
  local status=$?
  x_session_stop
  rm -rf "$work"
  exit "$status"
}
trap finish EXIT
fail() {
  echo "FAIL: $*"
  [ -n "${HELP_TEST_SHOTS:-}" ] && xwd -root -silent >"$HELP_TEST_SHOTS/help-front-failed.xwd"
  echo "--- the station's output:"
  tail -n 20 "$work/sorvane.log" 2>/dev/null || echo "(it did not start)"
  exit 1
}

x_session_start

# The demo run processed, its Concentrations Text window open.
cp "$build_dir/data/demo-run/demo-run.dat" "$build_dir/data/demo-run/demo-run.bgd" "$work/"
cat >"$work/help.mac" <<EOF
NewProcessDataFromFile("demo-run.dat", DataToSave(DataToSave_Results, "help.rlt"), FramesToSave_All);
SetupAlgorithms(0, "demo-run.bgd", "$build_dir/data/demo-library/demo.spi");
OpenWindow("Concentrations Text");
Start();
Wait();
EOF
cd "$work" || fail "no work folder"
"$build_dir/app/main/sorvane" "-StartIn:$work" help.mac >"$work/sorvane.log" 2>&1 &
app_pid=$!

run_done() { grep -q "All operations stopped" "$work"/*.log; }
wait_for 60 find_main || fail "the main window did not come up"
dismiss_splash
wait_for 120 run_done || fail "the demo run did not end"
wait_for 30 find_main || fail "the main window is gone after the demo run"
main_hex=$(printf '0x%x' "$main")

# The window at the top of the window manager's stack, and what it says of it.
top_window() { xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g' | awk '{print $NF}'; }
transient_for() { xprop -id "$1" WM_TRANSIENT_FOR | sed -n 's/.*# //p'; }
viewable() { xwininfo -id "$1" | grep 'Map State: IsViewable' > /dev/null; }
# A new window on top of the stack, over the window given.
new_on_top_of() { local top; top=$(top_window); [ "$top" != "$1" ] && [ "$(transient_for "$top")" = "$1" ]; }

# Checks that F1 in the window given brings the help window up in front, belonging to it.
f1_in() {
  local owner=$1 what=$2
  xdotool key F1
  wait_for 30 new_on_top_of "$owner" || fail "$what: F1 brought no window up on top belonging to $owner (top: $(top_window))"
  local box
  box=$(top_window)
  viewable "$box" || fail "$what: the help window $box is not viewable"
  [ "$(active_window)" = "$box" ] || fail "$what: the help window $box is not the active window ($(active_window))"
  echo "$what: help window $box on top, viewable, active, transient for $owner ($(xprop -id "$box" WM_NAME))"
  xdotool key Escape
  gone() { [ "$(top_window)" = "$owner" ]; }
  wait_for 10 gone || fail "$what: Escape left the help window up"
}

# F1 in the Concentrations Text window, clicked into as a user does.
activate "$main"
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove $((X + WIDTH * 7 / 10)) $((Y + HEIGHT * 6 / 10)) click 1
f1_in "$main_hex" "Concentrations Text"

# Options > Diagnostics from the keyboard: the menu opens on its first item; Diagnostics is the
# twelfth.
open_menu o
for _ in $(seq 11); do xdotool key Down; done
xdotool key Return
diagnostics_up() { new_on_top_of "$main_hex" && xprop -id "$(top_window)" WM_NAME | grep Diagnostics > /dev/null; }
wait_for 15 diagnostics_up || fail "Options > Diagnostics did not come up (top: $(top_window) $(xprop -id "$(top_window)" WM_NAME))"
diagnostics=$(top_window)
f1_in "$diagnostics" "Options > Diagnostics"
xdotool key Escape
echo "PASS"
