#!/usr/bin/env bash
# Four new documents in a row as an operator makes them, on a 1280x800 X server with a window
# manager (Xvfb and openbox), driven by keys: the demo station collects two frames from the
# simulators on the station's session bus and stops; then four times File > New, "Collect Data
# Without Processing", a file name typed into the file dialog. After each new document every
# window of the program and every window of that document lies inside the work area
# (_NET_WORKAREA): its title bar and top-left corner, and enough of it to be used. Screenshots go
# to build/artifacts/new-windows-1..4.png.
#
# Where the windows are: the top-level windows are X windows, read with xwininfo. A document's
# windows are children of the main window's document area, not X windows: the program's
# accessibility bridge gives their titles and their places on the screen, asked over the a11y
# bus (accessible_windows.py). That is what the program itself says and is exact to the pixel;
# a screenshot could not tell a title bar from a chart's. The document area's place is the
# area's own, its scroll bars included.
#
# Runs inside the station's session bus (the test's command starts it). Skips (77), saying so,
# when Xvfb, openbox, the X tools, the a11y bus launcher or python3-gi are missing.
#   new_windows_walk_test.sh BUILD_DIR
set -uo pipefail
build=$1
shell_tests=$(cd "$(dirname "$0")" && pwd)
here=$(cd "$shell_tests/../../.." && pwd)
# shellcheck source=tests/app/shell/x_session.sh
. "$shell_tests/x_session.sh"
# shellcheck source=scripts/lib/station.sh
. "$here/scripts/lib/station.sh"
x_session_require Xvfb openbox xdotool xprop xwininfo import dbus-send
a11y_walk_require
a11y_walk_start new-windows "${NEW_WINDOWS_SHOTS:-$build/artifacts}"

# A station that collects two frames with the simulators' clock 20 times as fast, then stops.
x_station_start --interval 0 --time-scale 20 --no-positioner --stop-after 2
station_wait_log "All operations stopped" 240 || fail "the demo run did not stop after its two frames"

# The work area: the screen less the window manager's panels.
read -r work_x work_y work_w work_h < <(xprop -root _NET_WORKAREA | sed 's/.*= *//; s/,/ /g' | awk '{print $1, $2, $3, $4}')
[ -n "${work_h:-}" ] || fail "the window manager gives no _NET_WORKAREA"
echo "work area: ${work_w}x${work_h}+${work_x}+${work_y}"

# The program's windows as its accessibility bridge lists them, into $work/windows.
list_windows() { "$python" "$shell_tests/accessible_windows.py" "$app_pid" >"$work/windows.new" 2>"$work/windows.err" && mv "$work/windows.new" "$work/windows"; }
# The document's windows ("NAME : ..." titles) once listed and the same at two looks in a row,
# the main window focused again: the new document has made and placed all its windows.
doc_windows() { awk -F'\t' -v name="$1 : " '$1 == "mdi" && index($4, name) == 1' "$work/windows"; }
previous=
document_settled() {
  local doc=$1 now
  window_focused "$main" || return 1
  list_windows || return 1
  now=$(doc_windows "$doc")
  grep -q " : Status$" <<<"$now" && [ "$(wc -l <<<"$now")" -ge 2 ] || return 1
  [ "$now" = "$previous" ] && return 0
  previous=$now
  return 1
}

title_bar=22   # a document window's title bar here, about 22 pixels high
# Fails unless the window (x y w h) has its title bar and top-left inside the region (x y w h)
# and shows at least 200x120 of itself there (all of it when smaller).
check_inside() {
  local what=$1 x=$2 y=$3 w=$4 h=$5 rx=$6 ry=$7 rw=$8 rh=$9
  if ! { [ "$x" -ge "$rx" ] && [ "$y" -ge "$ry" ] && [ $((y + title_bar)) -le $((ry + rh)) ] && [ "$x" -lt $((rx + rw)) ]; }; then
    fail "$what at ${w}x${h}+${x}+${y}: its title bar or top-left is outside ${rw}x${rh}+${rx}+${ry}"
  fi
  local seen_w=$(( (x + w < rx + rw ? x + w : rx + rw) - x )) seen_h=$(( (y + h < ry + rh ? y + h : ry + rh) - y ))
  local need_w=$((w < 200 ? w : 200)) need_h=$((h < 120 ? h : 120))
  if ! { [ "$seen_w" -ge "$need_w" ] && [ "$seen_h" -ge "$need_h" ]; }; then
    fail "$what at ${w}x${h}+${x}+${y}: only ${seen_w}x${seen_h} of it inside ${rw}x${rh}+${rx}+${ry}"
  fi
}

# Every top-level window of the program on the screen, whole inside the work area.
check_top_levels() {
  local w x y width height
  for w in $(xdotool search --onlyvisible --class sorvane 2>/dev/null); do
    x=$(left_of "$w") y=$(top_of "$w") width=$(width_of "$w")
    height=$(xwininfo -id "$w" 2>/dev/null | sed -n 's/^ *Height: //p')
    [ -n "$height" ] || continue # gone while looked at
    if ! { [ "$x" -ge "$work_x" ] && [ "$y" -ge "$work_y" ] && [ $((x + width)) -le $((work_x + work_w)) ] &&
           [ $((y + height)) -le $((work_y + work_h)) ]; }; then
      fail "the top-level window \"$(xdotool getwindowname "$w")\" at ${width}x${height}+${x}+${y} leaves the work area"
    fi
    echo "  top-level \"$(xdotool getwindowname "$w")\" ${width}x${height}+${x}+${y}"
  done
}

new_dialog() { xdotool search --onlyvisible --name '^New File Options$' 2>/dev/null | head -1; }
file_dialog() { xdotool search --onlyvisible --name '^Interferogram Collection File$' 2>/dev/null | head -1; }
new_dialog_up() { local d; d=$(new_dialog) && [ -n "$d" ] && [ "$(focus_window)" = "$d" ]; }
file_dialog_up() { local d; d=$(file_dialog) && [ -n "$d" ] && [ "$(focus_window)" = "$d" ]; }
file_dialog_gone() { [ -z "$(file_dialog)" ]; }

for n in 1 2 3 4; do
  doc=new$n.dat
  activate "$main"
  # File > New from the keyboard; the dialog comes up in the menu's stead.
  open_menu f
  xdotool key n
  wait_for 60 new_dialog_up || fail "File > New brought no New File Options dialog"
  # The first option has the focus: Down to "Collect Data Without Processing", Space chooses it,
  # Enter is OK; the file dialog asks for the interferograms' file.
  xdotool key Down space Return
  wait_for 60 file_dialog_up || fail "OK in New File Options brought no file dialog for the interferograms"
  xdotool type --delay 20 "$work/$doc"
  xdotool key Return
  wait_for 60 file_dialog_gone || fail "the file dialog stayed after $doc was typed"
  previous=
  wait_while_alive "$app_pid" 120 document_settled "$doc" || fail "the windows of $doc did not come up"
  shot "$n"
  read -r area_x area_y area_w area_h < <(awk -F'\t' '$1 == "area" { print $2; exit }' "$work/windows")
  [ -n "${area_h:-}" ] || fail "the main window lists no document area"
  echo "new document $n ($doc); document area ${area_w}x${area_h}+${area_x}+${area_y}; its windows:"
  # The visible part of the document area within the work area.
  vx=$((area_x > work_x ? area_x : work_x)) vy=$((area_y > work_y ? area_y : work_y))
  vr=$((area_x + area_w < work_x + work_w ? area_x + area_w : work_x + work_w))
  vb=$((area_y + area_h < work_y + work_h ? area_y + area_h : work_y + work_h))
  while IFS=$'\t' read -r _ place _ name; do
    read -r x y w h <<<"$place"
    echo "  \"$name\" ${w}x${h}+${x}+${y}"
    check_inside "\"$name\"" "$x" "$y" "$w" "$h" "$vx" "$vy" $((vr - vx)) $((vb - vy))
  done < <(doc_windows "$doc")
  check_top_levels
done
echo PASS
