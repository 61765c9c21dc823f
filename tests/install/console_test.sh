#!/bin/bash
# The programs at a console, without a display (no DISPLAY, no WAYLAND_DISPLAY, no
# QT_QPA_PLATFORM): --help, --version and the bus registration answer and end with 0, writing
# only into the user's own data folder.
#   console_test.sh <build folder>
set -uo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d /tmp/sorvane-console-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL [$program $argument]: $*" >&2; failures=$((failures + 1)); }

# program | argument | expected first line of its output (a prefix) | file it writes (under $work/home)
cases=(
  "app/main/sorvane|--help|Usage: sorvane|"
  "app/main/sorvane|--version|sorvane |"
  "positioner-server/app/tovadrex|--help|Usage: tovadrex|"
  "positioner-server/app/tovadrex|-h|Usage: tovadrex|"
  "positioner-server/app/tovadrex|--version|tovadrex 4.|"
  "positioner-server/app/tovadrex|-REGSERVER||data/dbus-1/services/Tovadrex.Document.service"
  "positioner-server/app/tovadrex|-UNREGSERVER||"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r program argument first written <<<"$entry"
  home=$work/home
  mkdir -p "$home"
  output=$(cd "$work" && env -i PATH=/usr/bin:/bin HOME="$home" XDG_DATA_HOME="$home/data" \
             XDG_CONFIG_HOME="$home/config" XDG_STATE_HOME="$home/state" "$build/$program" "$argument" 2>&1)
  status=$?
  [ "$status" -eq 0 ] || fail "exit $status: $(head -n 3 <<<"$output")"
  if [ -n "$first" ]; then
    case "$(head -n 1 <<<"$output")" in "$first"*) ;; *) fail "its first line is not \"$first...\": $(head -n 3 <<<"$output")" ;; esac
  fi
  if [ -n "$written" ]; then
    grep -qF "$build/$program" "$home/$written" 2>/dev/null || fail "$written does not start the program: $(cat "$home/$written" 2>&1)"
  fi
  if [ "$argument" = -UNREGSERVER ] && [ -e "$home/data/dbus-1/services/Tovadrex.Document.service" ]; then
    fail "the service file is still there"
  fi
  if grep -qE 'qt\.qpa|could not connect to display|Aborted' <<<"$output"; then fail "it looked for a display: $(head -n 3 <<<"$output")"; fi
  [ "$failures" -eq 0 ] && echo "ok: $(basename "$program") $argument"
done
if [ "$failures" -ne 0 ]; then echo "$failures failure(s)" >&2; exit 1; fi
