# shellcheck shell=bash
# The X session the window-manager tests drive the station in, sourced by them: a 1280x800
# Xvfb with openbox, a home of the test's own without a browser, and the waits and looks the
# walks are made of. Every step waits for the event it needs (a window mapped, active and
# focused, a menu's popup, a log line); none sleeps a guess.
#
# The sourcing script sets `work` (its scratch folder) and defines `fail MESSAGE...` (which
# exits); it calls x_session_require, then x_session_start, and x_session_stop from its exit
# trap.

# Skips (77), saying so, when a tool is missing.
x_session_require() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIP: $tool is not installed (apt-get install xvfb openbox xdotool x11-utils imagemagick)"
      exit 77
    fi
  done
}

# Waits up to $1 seconds for the command to succeed.
wait_for() {
  local seconds=$1
  shift
  local end=$((SECONDS + seconds))
  until "$@" 2>/dev/null; do
    [ "$SECONDS" -ge "$end" ] && return 1
    sleep 0.1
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
    sleep 0.1
  done
}

xvfb_pid='' wm_pid='' app_pid=''
# shellcheck disable=SC2154 # work is the sourcing script's
x_display_known() { grep -q '^[0-9][0-9]*$' "$work/display"; }
x_wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK | grep 'window id' > /dev/null; }

# Xvfb takes a display nobody uses and writes its number once it accepts connections (two runs
# at once cannot pick the same number, as a look at /tmp/.X11-unix could); openbox on it; the
# station's home, settings and runtime folder under $work, and no browser on the PATH.
x_session_start() {
  : "${work:?the sourcing script sets work}"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  wait_while_alive "$xvfb_pid" 60 x_display_known || fail "Xvfb did not start: $(tail -n 5 "$work/xvfb.log")"
  # The station on this X server (the tests around it may run offscreen).
  DISPLAY=":$(cat "$work/display")"
  export DISPLAY QT_QPA_PLATFORM=xcb
  openbox >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  wait_while_alive "$wm_pid" 60 x_wm_ready || fail "openbox did not start on $DISPLAY: $(tail -n 5 "$work/openbox.log")"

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
}

x_session_stop() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
}

# --- the station's windows ----------------------------------------------------------------------

main_window() { xdotool search --onlyvisible --name ' - Sorvane$' | head -1; }
# xdotool's search walks the window tree and gives up with BadWindow when a window goes while it
# walks (a tip or a menu closing), so a look that finds no window that is there is made again.
find_main() { main=$(main_window) && [ -n "$main" ] && xwininfo -id "$main" >/dev/null; }
splash_window() { xdotool search --onlyvisible --name '^Halvern Sorvane$' 2>/dev/null | head -1; }
splash_gone() { [ -z "$(splash_window)" ]; }
width_of() { xwininfo -id "$1" | sed -n 's/^ *Width: //p'; }
left_of() { xwininfo -id "$1" | sed -n 's/.*Absolute upper-left X: *//p'; }
top_of() { xwininfo -id "$1" | sed -n 's/.*Absolute upper-left Y: *//p'; }
active_window() { xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# //'; }
# The window with the keyboard focus, as a decimal id like xdotool's.
focus_window() { xdotool getwindowfocus 2>/dev/null; }

# The splash stands in the middle of the screen for its first seconds, over the main window: on
# a quick start the station's run may be over while it still shows. An operator clicks it away;
# the walk does the same and waits until it has gone, so that the next click reaches the window
# under it and the keys after it reach the program.
dismiss_splash() {
  local splash geometry
  splash=$(splash_window)
  # It may close by itself between the look and the next one.
  if [ -z "$splash" ] || ! geometry=$(xdotool getwindowgeometry --shell "$splash" 2>/dev/null); then
    echo "the splash had closed by itself"
    return 0
  fi
  eval "$geometry"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
  wait_for 30 splash_gone || fail "a click on the splash did not close it"
  echo "the splash clicked away"
}

# The demo station on the session bus, prepared with the arguments given (scripts/lib/station.sh,
# sourced by the caller), with its window and its boxes: station_prepare readies an unattended
# offscreen run. Returns once its main window is up and the splash is gone; sets app_pid.
x_station_start() {
  station_prepare "$work/station" "$@" >"$work/prepare.log" 2>&1 ||
    fail "the demo station was not written: $(tail -n 5 "$work/prepare.log")"
  unset SORVANE_UNATTENDED
  export QT_QPA_PLATFORM=xcb
  station_launch
  app_pid=$station_sorvane
  wait_while_alive "$app_pid" 60 find_main || fail "the main window did not come up"
  dismiss_splash
}

# The window given active and holding the keyboard focus, as the window manager says.
window_focused() { [ "$(active_window)" = "$(printf '0x%x' "$1")" ] && [ "$(focus_window)" = "$1" ]; }
activate() {
  timeout 30 xdotool windowactivate --sync "$1" >/dev/null 2>&1
  wait_for 30 window_focused "$1" || fail "window $1 did not become active (active: $(active_window), focus: $(focus_window))"
}

# The open menu: a small window of the program's own beside the main window, other than the
# floating device status boxes (small windows too) that were up before the menu opened.
shown_before_menu=
popup_of() {
  local w
  for w in $(xdotool search --onlyvisible --class sorvane 2>/dev/null); do
    [ "$w" = "$main" ] && continue
    grep -qx "$w" <<<"$shown_before_menu" && continue
    [ "$(width_of "$w")" -lt 600 ] && { echo "$w"; return 0; }
  done
  return 1
}
find_popup() { popup=$(popup_of) && [ -n "$popup" ]; }
no_popup() { ! popup_of >/dev/null; }

# Opens a menu of the main window from the keyboard (alt+LETTER) and waits until it shows.
open_menu() {
  shown_before_menu=$(xdotool search --onlyvisible --class sorvane 2>/dev/null)
  xdotool key "alt+$1"
  wait_for 30 find_popup || fail "alt+$1 opened no menu"
}
# Chooses the item of the open menu with the key given and waits until the menu has closed.
choose() {
  xdotool key "$1"
  wait_for 30 no_popup || fail "the menu stayed open after $1"
}

# --- a walk that reads the windows inside the main window through the a11y bus ---------------
# a11y_walk_require: skips (77) without a session bus, the a11y bus launcher or python3-gi; sets
# a11y_launcher and python.
a11y_walk_require() {
  [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || { echo "SKIP: no session bus (run under dbus-run-session)"; exit 77; }
  a11y_launcher=
  local candidate
  for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
    [ -x "$candidate" ] && { a11y_launcher=$candidate; break; }
  done
  [ -n "$a11y_launcher" ] || { echo "SKIP: no at-spi-bus-launcher (apt-get install at-spi2-core)"; exit 77; }
  python=/usr/bin/python3
  "$python" -c 'from gi.repository import Gio' 2>/dev/null || { echo "SKIP: no python3-gi (apt-get install python3-gi)"; exit 77; }
}
# a11y_walk_start NAME SHOTS: the walk's work folder, its screenshots SHOTS/NAME-*.png (shot),
# fail (says why, with a screenshot, the windows shown last and the station's log), the end that
# stops the station, the a11y bus and the X session; then the X session and the a11y bus on this
# session bus (the program finds it on the root window).
a11y_walk_start() {
  walk_name=$1
  shots=$2
  mkdir -p "$shots"
  work=$(mktemp -d "/tmp/sorvane-$walk_name.XXXXXX")
  a11y_pid=
  trap a11y_walk_finish EXIT
  x_session_start
  "$a11y_launcher" --launch-immediately >"$work/a11y.log" 2>&1 &
  a11y_pid=$!
  wait_while_alive "$a11y_pid" 60 a11y_up || fail "the a11y bus did not start: $(tail -n 5 "$work/a11y.log")"
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}
a11y_walk_finish() {
  local status=$?
  station_cleanup
  [ -n "$a11y_pid" ] && kill "$a11y_pid" 2>/dev/null && wait "$a11y_pid" 2>/dev/null
  x_session_stop
  rm -rf "$work"
  exit "$status"
}
a11y_up() { dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null; }
shot() { import -window root "$shots/$walk_name-$1.png" 2>/dev/null; }
fail() {
  echo "FAIL: $*"
  shot failed
  [ -s "$work/windows" ] && { echo "--- the windows the program showed last:"; cat "$work/windows"; }
  station_log_tail 20
  exit 1
}
