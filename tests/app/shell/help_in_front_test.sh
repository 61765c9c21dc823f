#!/usr/bin/env bash
# F1 as a user presses it, on an X server with a window manager (Xvfb and openbox): in the
# Concentrations Text window and in Options > Diagnostics the help window comes up in front, on
# top of the stack, active, and belonging to the window it came from (its transient-for); no
# browser is asked for.
# Skips (77), saying so, when Xvfb, openbox or the X tools are missing.
#   help_in_front_test.sh BUILD_DIR
set -uo pipefail
build_dir=$1
for tool in Xvfb openbox xdotool xprop xwininfo; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (apt-get install xvfb openbox xdotool x11-utils)"
    exit 77
  fi
done

work=$(mktemp -d /tmp/sorvane-help-front.XXXXXX)
xvfb_pid='' wm_pid='' app_pid=''
finish() {
  local status=$?
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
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

# Waits up to $1 seconds for the command to succeed.
wait_for() {
  local seconds=$1
  shift
  local end=$((SECONDS + seconds))
  until "$@" 2>/dev/null; do
    [ "$SECONDS" -ge "$end" ] && return 1
    sleep 0.2
  done
}

# Waits while the process $1 lives, up to $2 seconds, for the command to succeed: a start that
# fails ends the wait at once, and a machine at several times its cores' load has a minute.
wait_while_alive() {
  local pid=$1 seconds=$2
  shift 2
  local end=$((SECONDS + seconds))
  until "$@" 2>/dev/null; do
    kill -0 "$pid" 2>/dev/null || return 1
    [ "$SECONDS" -ge "$end" ] && return 1
    sleep 0.2
  done
}

# Xvfb takes a display nobody uses and writes its number once it accepts connections (two runs at
# once cannot pick the same number, as a look at /tmp/.X11-unix could).
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display_known() { grep -q '^[0-9][0-9]*$' "$work/display"; }
wait_while_alive "$xvfb_pid" 60 display_known || fail "Xvfb did not start: $(tail -n 5 "$work/xvfb.log")"
# The station on this X server (the tests around it may run offscreen).
export DISPLAY=":$(cat "$work/display")" QT_QPA_PLATFORM=xcb
openbox >"$work/openbox.log" 2>&1 &
wm_pid=$!
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
wait_while_alive "$wm_pid" 60 wm_ready || fail "openbox did not start on $DISPLAY: $(tail -n 5 "$work/openbox.log")"

# The demo run processed, its Concentrations Text window open.
unset XDG_CONFIG_HOME XDG_STATE_HOME XDG_DATA_HOME
export HOME=$work/home XDG_RUNTIME_DIR=$work/home/runtime
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# A desktop without a browser: F1 does not need one.
mkdir -p "$work/bin"
# shellcheck disable=SC2016 # the stub's own $1
printf '#!/bin/sh\necho "xdg-open: no method available for opening $1" >&2\nexit 3\n' >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
export PATH=$work/bin:$PATH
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

main_window() { xdotool search --onlyvisible --name ' - Sorvane$' | head -1; }
# xdotool's search walks the window tree and gives up with BadWindow when a window goes while it
# walks (a tip or a menu closing), so a look that finds no window that is there is made again.
find_main() { main=$(main_window) && [ -n "$main" ] && xwininfo -id "$main" >/dev/null; }
run_done() { grep -q "All operations stopped" "$work"/*.log; }
wait_for 60 find_main || fail "the main window did not come up"
wait_for 120 run_done || fail "the demo run did not end"
wait_for 30 find_main || fail "the main window is gone after the demo run"
main_hex=$(printf '0x%x' "$main")

# The window at the top of the window manager's stack, and what it says of it.
top_window() { xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g' | awk '{print $NF}'; }
active_window() { xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# //'; }
transient_for() { xprop -id "$1" WM_TRANSIENT_FOR | sed -n 's/.*# //p'; }
viewable() { xwininfo -id "$1" | grep -q 'Map State: IsViewable'; }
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
xdotool windowactivate --sync "$main" 2>/dev/null
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove $((X + WIDTH * 7 / 10)) $((Y + HEIGHT * 6 / 10)) click 1
sleep 0.5
f1_in "$main_hex" "Concentrations Text"

# Options > Diagnostics from the keyboard: the menu opens on its first item; Diagnostics is the
# twelfth.
xdotool key alt+o
sleep 0.5
for _ in $(seq 11); do xdotool key Down; done
xdotool key Return
diagnostics_up() { new_on_top_of "$main_hex" && xprop -id "$(top_window)" WM_NAME | grep -q Diagnostics; }
wait_for 15 diagnostics_up || fail "Options > Diagnostics did not come up (top: $(top_window) $(xprop -id "$(top_window)" WM_NAME))"
diagnostics=$(top_window)
f1_in "$diagnostics" "Options > Diagnostics"
xdotool key Escape
echo "PASS"
