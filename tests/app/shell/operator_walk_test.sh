#!/usr/bin/env bash
# The station as an operator meets it, on a 1280x800 X server with a window manager (Xvfb and
# openbox), driven by keys and the mouse: a processed run played back with Control > Rewind and
# F8, the Status window beside the charts; the mouse on the grey Setup > Gas Calibration... (the
# main window keeps its width); Window > Cascade; F1 in Concentration History. Screenshots of
# each step go to build/artifacts/operator-walk-*.png for a look.
# Skips (77), saying so, when Xvfb, openbox or the X tools are missing.
#   operator_walk_test.sh BUILD_DIR
set -uo pipefail
build_dir=$1
for tool in Xvfb openbox xdotool xprop xwininfo import; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (apt-get install xvfb openbox xdotool x11-utils imagemagick)"
    exit 77
  fi
done

shots=${OPERATOR_WALK_SHOTS:-$build_dir/artifacts}
mkdir -p "$shots"
work=$(mktemp -d /tmp/sorvane-operator-walk.XXXXXX)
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
shot() { import -window root "$shots/operator-walk-$1.png" 2>/dev/null; }
fail() {
  echo "FAIL: $*"
  shot failed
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

# Waits while the process $1 lives, up to $2 seconds, for the command to succeed.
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

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display_known() { grep -q '^[0-9][0-9]*$' "$work/display"; }
wait_while_alive "$xvfb_pid" 60 display_known || fail "Xvfb did not start: $(tail -n 5 "$work/xvfb.log")"
export DISPLAY=":$(cat "$work/display")" QT_QPA_PLATFORM=xcb
openbox >"$work/openbox.log" 2>&1 &
wm_pid=$!
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
wait_while_alive "$wm_pid" 60 wm_ready || fail "openbox did not start on $DISPLAY: $(tail -n 5 "$work/openbox.log")"

unset XDG_CONFIG_HOME XDG_STATE_HOME XDG_DATA_HOME
export HOME=$work/home XDG_RUNTIME_DIR=$work/home/runtime
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
mkdir -p "$work/bin"
# shellcheck disable=SC2016 # the stub's own $1
printf '#!/bin/sh\necho "xdg-open: no method available for opening $1" >&2\nexit 3\n' >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
export PATH=$work/bin:$PATH
cp "$build_dir/data/demo-run/demo-run.dat" "$build_dir/data/demo-run/demo-run.bgd" "$work/"
cat >"$work/walk.mac" <<EOF
NewProcessDataFromFile("demo-run.dat", DataToSave(DataToSave_Results, "walk.rlt"), FramesToSave_All);
SetupAlgorithms(0, "demo-run.bgd", "$build_dir/data/demo-library/demo.spi");
OpenWindow("Concentrations");
OpenWindow("Concentration History");
Start();
Wait();
EOF
cd "$work" || fail "no work folder"
"$build_dir/app/main/sorvane" "-StartIn:$work" walk.mac >"$work/sorvane.log" 2>&1 &
app_pid=$!

main_window() { xdotool search --onlyvisible --name ' - Sorvane$' | head -1; }
find_main() { main=$(main_window) && [ -n "$main" ] && xwininfo -id "$main" >/dev/null; }
log_count() { cat "$work"/*.log 2>/dev/null | grep -c "$1"; }
run_done() { grep -q "All operations stopped" "$work"/*.log; }
wait_for 60 find_main || fail "the main window did not come up"
wait_for 180 run_done || fail "the demo run did not end"
wait_for 30 find_main || fail "the main window is gone after the demo run"
width_of() { xwininfo -id "$1" | sed -n 's/^ *Width: //p'; }
main_width=$(width_of "$main")
echo "main window: $main, $main_width px wide"
shot 1-processed

# Control > Rewind from the keyboard, then F8 twice: the Status window shows frame 3 as the
# charts do.
xdotool windowactivate --sync "$main" 2>/dev/null
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove $((X + WIDTH * 6 / 10)) $((Y + HEIGHT * 4 / 10)) click 1
sleep 0.3
rewound() { grep -q "in reverse at frame 1" "$work"/*.log; }
xdotool key alt+c
sleep 0.3
xdotool key r
wait_for 60 rewound || fail "Control > Rewind did not reach frame 1"
shown=$(log_count "Results are displayed")
for step in 1 2; do
  xdotool key F8
  stepped() { [ "$(log_count "Results are displayed")" -ge $((shown + step)) ]; }
  wait_for 30 stepped || fail "F8 number $step showed no frame"
done
sleep 0.5
shot 2-rewound-and-two-steps

# The mouse on the grey Setup > Gas Calibration...: its reason on the status line, the window
# as wide as before. The menu bar and the menu's items stand where this X server's font puts
# them: Setup's title 273 pixels in, the items 22 pixels apart below the popup's top.
left_of() { xwininfo -id "$1" | sed -n 's/.*Absolute upper-left X: *//p'; }
top_of() { xwininfo -id "$1" | sed -n 's/.*Absolute upper-left Y: *//p'; }
main_x=$(left_of "$main") main_y=$(top_of "$main")
xdotool mousemove $((main_x + 273)) $((main_y + 8)) click 1
# The open menu: a small window of the program's own, not the main window.
popup_of() {
  local w
  for w in $(xdotool search --onlyvisible --class sorvane 2>/dev/null); do
    [ "$w" = "$main" ] && continue
    [ "$(width_of "$w")" -lt 600 ] && { echo "$w"; return 0; }
  done
  return 1
}
find_popup() { popup=$(popup_of) && [ -n "$popup" ]; }
wait_for 10 find_popup || fail "Setup did not open"
popup_x=$(left_of "$popup") popup_y=$(top_of "$popup")
xdotool mousemove $((popup_x + 80)) $((popup_y + 10 + 3 * 22 - 2))
sleep 0.2
xdotool mousemove $((popup_x + 82)) $((popup_y + 10 + 3 * 22))
sleep 0.5
shot 3-grey-gas-calibration
echo "the mouse on Setup > Gas Calibration...: the main window is $(width_of "$main") px wide"
[ "$(width_of "$main")" = "$main_width" ] || fail "the main window's width went from $main_width to $(width_of "$main")"
xdotool key Escape
sleep 0.3
[ "$(width_of "$main")" = "$main_width" ] || fail "the main window's width went from $main_width to $(width_of "$main") after the menu closed"

# More windows of the document (Window > Display), then Window > Cascade: the active window in
# front with the titles of the others showing.
cat >"$work/more.mac" <<EOF2
OpenWindow("Concentrations Text");
OpenWindow("Concentration History Text");
OpenWindow("Absorbance Spectrum");
OpenWindow("Signal Single Beam Spectrum");
OpenWindow("Signal Interferogram");
OpenWindow("Concentration Rose");
OpenWindow("Concentration History");
EOF2
# Tools > Macro... and its file typed into the file dialog.
xdotool mousemove $((main_x + 640)) $((main_y + 500)) click 1
sleep 0.3
xdotool key alt+t
sleep 0.3
xdotool key m
dialog_up() { [ "$(xdotool getactivewindow 2>/dev/null)" != "$main" ]; }
wait_for 15 dialog_up || fail "Tools > Macro... opened no dialog"
xdotool type --delay 20 "$work/more.mac"
xdotool key Return
macro_done() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$main" ]; }
wait_for 30 macro_done || fail "the macro's dialog stayed up"
sleep 1
shot 4-more-windows
xdotool key alt+w
sleep 0.3
xdotool key c
sleep 1
shot 5-cascade

# F1 in Concentration History (the cascade's active window): the help at its own section.
xdotool key F1
help_up() { xdotool search --onlyvisible --name 'Sorvane Help' >/dev/null; }
wait_for 15 help_up || fail "F1 brought no help window"
sleep 0.5
shot 6-help-in-history
xdotool key Escape
echo PASS
