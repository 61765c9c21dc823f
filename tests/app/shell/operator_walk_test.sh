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
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/app/shell/x_session.sh
. "$here/x_session.sh"
x_session_require Xvfb openbox xdotool xprop xwininfo import

shots=${OPERATOR_WALK_SHOTS:-$build_dir/artifacts}
mkdir -p "$shots"
work=$(mktemp -d /tmp/sorvane-operator-walk.XXXXXX)
finish() {
  local status=$?
  x_session_stop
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
  echo "--- its status log:"
  tail -n 8 "$work"/kav*.log 2>/dev/null
  exit 1
}

x_session_start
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

log_count() { cat "$work"/*.log 2>/dev/null | grep -c "$1"; }
run_done() { grep -q "All operations stopped" "$work"/*.log; }
wait_for 60 find_main || fail "the main window did not come up"
dismiss_splash
wait_for 180 run_done || fail "the demo run did not end"
wait_for 30 find_main || fail "the main window is gone after the demo run"
main_width=$(width_of "$main")
echo "main window: $main, $main_width px wide"
shot 1-processed

# Control > Rewind from the keyboard, then F8 twice: the Status window shows frame 3 as the
# charts do.
activate "$main"
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove $((X + WIDTH * 6 / 10)) $((Y + HEIGHT * 4 / 10)) click 1
rewound() { grep -q "in reverse at frame 1" "$work"/*.log; }
open_menu c
choose r
wait_for 60 rewound || fail "Control > Rewind did not reach frame 1"
shown=$(log_count "Results are displayed")
for step in 1 2; do
  xdotool key F8
  stepped() { [ "$(log_count "Results are displayed")" -ge $((shown + step)) ]; }
  wait_for 30 stepped || fail "F8 number $step showed no frame"
done
shot 2-rewound-and-two-steps

# The mouse on the grey Setup > Gas Calibration...: its reason on the status line, the window
# as wide as before. The menu bar and the menu's items stand where this X server's font puts
# them: Setup's title 273 pixels in, the items 22 pixels apart below the popup's top.
main_x=$(left_of "$main") main_y=$(top_of "$main")
xdotool mousemove $((main_x + 273)) $((main_y + 8)) click 1
wait_for 30 find_popup || fail "Setup did not open"
popup_x=$(left_of "$popup") popup_y=$(top_of "$popup")
xdotool mousemove $((popup_x + 80)) $((popup_y + 10 + 3 * 22 - 2))
xdotool mousemove $((popup_x + 82)) $((popup_y + 10 + 3 * 22))
shot 3-grey-gas-calibration
echo "the mouse on Setup > Gas Calibration...: the main window is $(width_of "$main") px wide"
[ "$(width_of "$main")" = "$main_width" ] || fail "the main window's width went from $main_width to $(width_of "$main")"
# The program takes its events in turn: once Escape has closed the menu, the hover before it has
# had its reason shown, and a window it widened stays wide.
choose Escape
[ "$(width_of "$main")" = "$main_width" ] || fail "the main window's width went from $main_width to $(width_of "$main") after the menu closed"

# More windows of the document (Window > Display), then Window > Cascade: the active window in
# front with the titles of the others showing. The macro's last line logs that it found no
# window of that name: by then every window before it is open.
cat >"$work/more.mac" <<EOF2
OpenWindow("Concentrations Text");
OpenWindow("Concentration History Text");
OpenWindow("Absorbance Spectrum");
OpenWindow("Signal Single Beam Spectrum");
OpenWindow("Signal Interferogram");
OpenWindow("Concentration Rose");
OpenWindow("Concentration History");
CloseWindow("Walk Marker");
EOF2
macro_done() { grep -q 'No windows named "Walk Marker" found' "$work"/*.log; }
# Tools > Macro... and its file typed into the file dialog.
xdotool mousemove $((main_x + 640)) $((main_y + 500)) click 1
open_menu t
choose m
dialog_up() { [ "$(active_window)" != "$(printf '0x%x' "$main")" ] && [ "$(focus_window)" != "$main" ]; }
wait_for 30 dialog_up || fail "Tools > Macro... opened no dialog"
xdotool type --delay 20 "$work/more.mac"
xdotool key Return
wait_for 60 macro_done || fail "the macro did not run to its end"
wait_for 30 window_focused "$main" || fail "the main window is not active again after the macro"
shot 4-more-windows
open_menu w
choose c
shot 5-cascade

# F1 in Concentration History (the cascade's active window): the help at its own section.
xdotool key F1
help_up() { xdotool search --onlyvisible --name 'Sorvane Help' >/dev/null; }
wait_for 30 help_up || fail "F1 brought no help window"
shot 6-help-in-history
xdotool key Escape
echo PASS
