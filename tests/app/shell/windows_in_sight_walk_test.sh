#!/usr/bin/env bash
# The operator's third walk, on a 1280x800 X server with a window manager (Xvfb and openbox),
# driven by menus and keys, the demo station collecting from the simulators on the station's
# session bus:
#   (a) Tools > Alignment while the demo document collects: the alignment run's document opens
#       with its windows in sight inside the work area;
#   (c) the demo document's Status window, scrolled out of sight above the document area, chosen
#       from the Window menu: it becomes active and comes into view;
#   (b) Control > End on the demo document mid-collection: the Status window then shows the
#       frame and time of the results file's last record (rlt-check's "last:" line);
#   (a) again: the alignment run collects once the FTIR is free, its Status window's frame count
#       going above 0.
# Screenshots go to build/artifacts/windows-in-sight-*.png.
#
# The document windows' places come from the program's accessibility bridge (accessible_windows.py,
# as in the new-windows walk); what a Status window shows comes from Edit > Copy (Ctrl+C), read
# back from the X clipboard.
#
# Runs inside the station's session bus (the test's command starts it). Skips (77), saying so,
# when Xvfb, openbox, the X tools, xclip, the a11y bus launcher or python3-gi are missing.
#   windows_in_sight_walk_test.sh BUILD_DIR
set -uo pipefail
build=$1
shell_tests=$(cd "$(dirname "$0")" && pwd)
here=$(cd "$shell_tests/../../.." && pwd)
# shellcheck source=tests/app/shell/x_session.sh
. "$shell_tests/x_session.sh"
# shellcheck source=scripts/lib/station.sh
. "$here/scripts/lib/station.sh"
x_session_require Xvfb openbox xdotool xprop xwininfo import dbus-send xclip
a11y_walk_require
a11y_walk_start windows-in-sight "${WINDOWS_IN_SIGHT_SHOTS:-$build/artifacts}"

# The demo station collecting frame after frame, the simulators' clock 20 times as fast.
x_station_start --interval 0 --time-scale 20 --no-positioner
station_wait_records 2 240 || fail "the demo run saved no 2 records"
results=$(station_results)
echo "the demo document collects into $results"

read -r work_x work_y work_w work_h < <(xprop -root _NET_WORKAREA | sed 's/.*= *//; s/,/ /g' | awk '{print $1, $2, $3, $4}')
[ -n "${work_h:-}" ] || fail "the window manager gives no _NET_WORKAREA"
echo "work area: ${work_w}x${work_h}+${work_x}+${work_y}"

# --- looks --------------------------------------------------------------------------------------

list_windows() { "$python" "$shell_tests/accessible_windows.py" "$app_pid" >"$work/windows.new" 2>"$work/windows.err" && mv "$work/windows.new" "$work/windows"; }
mdi_windows() { awk -F'\t' '$1 == "mdi"' "$work/windows"; }
# The demo document's windows are titled after it ("1216D01.rlt (Demo retro) : Status"); the
# alignment run's are the others.
demo_title=
demo_windows() { mdi_windows | awk -F'\t' -v t="$demo_title : " 'index($4, t) == 1'; }
align_windows() { mdi_windows | awk -F'\t' -v t="$demo_title : " 'index($4, t) != 1'; }
# The place (x y w h) of the listed window whose title ends with " : NAME".
place_of() { awk -F'\t' -v name=" : $1" 'substr($4, length($4) - length(name) + 1) == name { print $2; exit }'; }

# The part of the document area inside the work area: vx vy vr vb.
visible_area() {
  read -r area_x area_y area_w area_h < <(awk -F'\t' '$1 == "area" { print $2; exit }' "$work/windows")
  [ -n "${area_h:-}" ] || fail "the main window lists no document area"
  vx=$((area_x > work_x ? area_x : work_x)) vy=$((area_y > work_y ? area_y : work_y))
  vr=$((area_x + area_w < work_x + work_w ? area_x + area_w : work_x + work_w))
  vb=$((area_y + area_h < work_y + work_h ? area_y + area_h : work_y + work_h))
}

title_bar=22   # a document window's title bar here, about 22 pixels high
# Why the window at "x y w h" is out of sight in the visible area (nothing when it is in sight):
# its title bar and top-left inside, and at least 200x120 of it shown there (all of it when
# smaller).
out_of_sight() {
  local x y w h
  read -r x y w h <<<"$1"
  if ! { [ "$x" -ge "$vx" ] && [ "$y" -ge "$vy" ] && [ $((y + title_bar)) -le "$vb" ] && [ "$x" -lt "$vr" ]; }; then
    echo "its title bar or top-left is outside $((vr - vx))x$((vb - vy))+$vx+$vy"
    return
  fi
  local seen_w=$(( (x + w < vr ? x + w : vr) - x )) seen_h=$(( (y + h < vb ? y + h : vb) - y ))
  if [ "$seen_w" -lt $((w < 200 ? w : 200)) ] || [ "$seen_h" -lt $((h < 120 ? h : 120)) ]; then
    echo "only ${seen_w}x${seen_h} of it inside $((vr - vx))x$((vb - vy))+$vx+$vy"
  fi
}

# The same list of windows at two looks in a row, the main window focused: what was opened has
# been placed.
previous=
windows_settled() {
  local now
  window_focused "$main" || return 1
  list_windows || return 1
  now=$("$@")
  [ -n "$now" ] && [ "$now" = "$previous" ] && return 0
  previous=$now
  return 1
}

# Edit > Copy (Ctrl+C) of the active window, read back from the X clipboard into $work/copied.
# The clipboard holds a marker first, so that the text read is the copy's.
copy_active_view() {
  printf 'nothing copied' | xclip -selection clipboard
  # shellcheck disable=SC2317 # called by wait_while_alive
  copied() { xclip -o -selection clipboard >"$work/copied" 2>/dev/null && ! grep -qx 'nothing copied' "$work/copied"; }
  xdotool key ctrl+c
  wait_while_alive "$app_pid" 30 copied || fail "Edit > Copy put nothing on the clipboard"
}
frame_shown() { sed -n 's/^ *Frame: \([0-9][0-9]*\) of .*/\1/p' "$work/copied" | head -1; }
time_shown() { sed -n 's/^ *Time: //p' "$work/copied" | head -1; }

# A box in front: a window of the program's own named like the program, focused.
box_window() { xdotool search --onlyvisible --name '^Sorvane$' 2>/dev/null | head -1; }
box_up() { local b; b=$(box_window) && [ -n "$b" ] && [ "$(focus_window)" = "$b" ]; }

# Chooses entry N (1 to 9) of the Window menu's list of windows by its number key.
choose_window() {
  activate "$main"
  open_menu w
  choose "$1"
}

# --- (a) Tools > Alignment while the demo document collects --------------------------------------

list_windows || fail "the program's windows could not be listed"
demo_title=$(mdi_windows | awk -F'\t' '$4 ~ / : Status$/ { sub(/ : Status$/, "", $4); print $4; exit }')
[ -n "$demo_title" ] || fail "the demo document shows no Status window"
[ -z "$(align_windows)" ] || fail "windows of no document before Tools > Alignment"
activate "$main"
open_menu t
# "Results -> Delimited &ASCII Text..." comes first with the same letter: the second A is
# Alignment, and Enter chooses it.
xdotool key a a Return
wait_for 30 no_popup || fail "the Tools menu stayed open"
align_settled() { align_windows | awk -F'\t' '$4 ~ /(^|: )Alignment$/ { found = 1 } END { exit !found }' && align_windows; }
previous=
settled_or_box() { box_up || windows_settled align_settled; }
wait_while_alive "$app_pid" 120 settled_or_box || fail "the alignment run's windows did not come up"
if box_up; then
  shot a-alignment-box
  echo "Tools > Alignment while the demo document collects brought a box (its status log's last lines:)"
  tail -n 3 "$(station_log)"
  xdotool key Return
  previous=
  wait_while_alive "$app_pid" 120 windows_settled align_settled || fail "the alignment run's windows did not come up"
fi
shot a-alignment-opened
visible_area
echo "(a) Tools > Alignment; the document area's part in sight: $((vr - vx))x$((vb - vy))+$vx+$vy; the run's windows:"
while IFS=$'\t' read -r _ place _ name; do
  read -r x y w h <<<"$place"
  echo "  \"$name\" ${w}x${h}+${x}+${y}"
  why=$(out_of_sight "$place")
  [ -z "$why" ] || fail "(a) the alignment run's \"$name\" at ${w}x${h}+${x}+${y}: $why"
done < <(align_windows)
align_count=$(align_windows | wc -l)
[ "$align_count" -ge 3 ] || fail "(a) the alignment run shows $align_count windows"

# --- (c) a window out of sight chosen from the Window menu ----------------------------------------

# The Window menu lists the windows in the order they were made: the demo document's Status, the
# first window of the first document, is entry 1.
demo_status_hidden() {
  list_windows || return 1
  visible_area
  local place
  place=$(demo_windows | place_of Status)
  [ -n "$place" ] && [ -n "$(out_of_sight "$place")" ]
}
# Where every window fits, the area has nothing to scroll: the operator first drags the
# alignment run's last window down by its title bar, partly below the area's bottom.
list_windows || fail "the program's windows could not be listed"
visible_area
read -r drag_x drag_y _ < <(align_windows | tail -n 1 | cut -f 2)
xdotool mousemove $((drag_x + 60)) $((drag_y + title_bar / 2)) mousedown 1
for step in 1 2 3 4 5 6; do xdotool mousemove $((drag_x + 60)) $((drag_y + title_bar / 2 + step * 50)); done
xdotool mouseup 1
moved_down() { list_windows && [ "$(align_windows | tail -n 1 | cut -f 2 | cut -d' ' -f 2)" -gt "$drag_y" ]; }
wait_while_alive "$app_pid" 30 moved_down || fail "(c) the alignment run's last window did not move down when dragged"
# Scrolled as an operator does it, a click on the document area's vertical scroll bar below its
# thumb at a time, until the demo document's Status window is out of sight above.
visible_area
scroll_x=$((area_x + area_w - 6)) scroll_y=$((area_y + area_h - 40))
clicks=0
until demo_status_hidden; do
  [ "$clicks" -lt 10 ] || fail "(c) ten clicks on the document area's scroll bar left the demo document's Status window in sight"
  xdotool mousemove "$scroll_x" "$scroll_y" click 1
  clicks=$((clicks + 1))
done
hidden_at=$(demo_windows | place_of Status)
shot c-status-out-of-sight
echo "(c) the demo document's Status window out of sight at $hidden_at after $clicks clicks on the scroll bar"
choose_window 1
demo_status_shown() {
  list_windows || return 1
  visible_area
  local place
  place=$(demo_windows | place_of Status)
  [ -n "$place" ] && [ -z "$(out_of_sight "$place")" ]
}
wait_while_alive "$app_pid" 30 demo_status_shown ||
  fail "(c) Window > 1 left the demo document's Status window out of sight at $(demo_windows | place_of Status)"
shot c-status-chosen
echo "(c) Window > 1: the demo document's Status window in sight at $(demo_windows | place_of Status)"

# --- (b) Control > End mid-collection --------------------------------------------------------------

frames_before=$(station_frames_started)
next_frame() { [ "$(station_frames_started)" -gt "$frames_before" ]; }
wait_while_alive "$app_pid" 60 next_frame || fail "(b) the demo document collects no more frames"
ends() { grep -c "Stop since End button was pressed" "$(station_log)"; }
ends_before=$(ends)
activate "$main"
open_menu c
choose n
ended() { [ "$(ends)" -gt "$ends_before" ]; }
wait_while_alive "$app_pid" 60 ended || fail "(b) Control > End did not stop the demo document"
# The Status window (active: chosen in (c)) once it shows the same twice in a row.
last_copy=
status_steady() {
  copy_active_view
  [ -n "$(frame_shown)" ] && [ "$(cat "$work/copied")" = "$last_copy" ] && return 0
  last_copy=$(cat "$work/copied")
  return 1
}
wait_while_alive "$app_pid" 60 status_steady || fail "(b) the Status window shows no steady frame after End"
shot b-ended
"$build/tools/rlt-check/rlt-check" "$results" >"$work/rlt-check.out" 2>&1
last=$(sed -n 's/^last: //p' "$work/rlt-check.out")
[ -n "$last" ] || fail "(b) rlt-check gives no last record: $(tr '\n' ' ' <"$work/rlt-check.out")"
last_frame=$(sed -n 's/.*, frame \([0-9][0-9]*\),.*/\1/p' <<<"$last")
last_time=$(sed -n 's/.*, \([0-9-]* [0-9:]*\) UTC$/\1/p' <<<"$last")
shown_frame=$(frame_shown)
shown_time=$(date -u -d "$(time_shown)" '+%Y-%m-%d %H:%M:%S' 2>/dev/null)
echo "(b) after Control > End the Status window shows frame $shown_frame at $shown_time UTC ($(time_shown));" \
  "the results file's last record: $last"
if [ "$shown_frame" != "$last_frame" ] || [ "$shown_time" != "$last_time" ]; then
  fail "(b) the Status window shows frame $shown_frame at $shown_time, the results file's last record is frame $last_frame at $last_time"
fi

# --- (a) the alignment run collects once the FTIR is free ------------------------------------------

# Its Status window comes after all the demo document's windows in the Window menu's list.
list_windows || fail "the program's windows could not be listed"
align_status=$(( $(demo_windows | wc -l) + 1 ))
[ "$align_status" -le 9 ] || fail "the alignment run's Status window is entry $align_status of the Window menu: no number key"
choose_window "$align_status"
align_collects() {
  copy_active_view
  grep -q "File: Align.dat" "$work/copied" || return 1
  [ "$(frame_shown)" -gt 0 ] 2>/dev/null
}
wait_while_alive "$app_pid" 180 align_collects ||
  fail "(a) the alignment run's Status window shows no frame collected: $(grep -m1 'Frame:' "$work/copied")"
shot a-alignment-collects
echo "(a) the alignment run collects: its Status window shows frame $(frame_shown)"
echo PASS
