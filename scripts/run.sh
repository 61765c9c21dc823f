#!/usr/bin/env bash
# Installs what is missing, builds, and starts the demo station.
#   scripts/run.sh                      the demo station (see README, "Running the station")
#   scripts/run.sh --headless [--frames N]
#                                       the demo station without a window (scripts/lib/headless.sh);
#                                       also what runs, saying so, when there is no display
#   scripts/run.sh ARGUMENTS...         sorvane with these arguments
set -euo pipefail
trap 'echo "run.sh: failed (exit $?) at: $BASH_COMMAND" >&2' ERR
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
"$here/scripts/install-deps.sh"
BUILD_DIR=$build "$here/scripts/build.sh"

if [ "${1:-}" = "--headless" ]; then
  shift
  exec env BUILD_DIR="$build" "$here/scripts/lib/headless.sh" "$@"
fi
no_display=
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then no_display=1; fi
if [ $# -gt 0 ]; then
  if [ -n "$no_display" ]; then
    echo "No display: the station runs without a visible window (QT_QPA_PLATFORM=offscreen), unattended: a question gets its cautious answer at once." >&2
    # Nobody can answer a box nobody sees: SORVANE_UNATTENDED answers it and logs it.
    export QT_QPA_PLATFORM=offscreen SORVANE_UNATTENDED=1
  fi
  exec "$build/app/main/sorvane" "$@"
fi
if [ -n "$no_display" ]; then
  echo "No display: the demo station runs without a window (scripts/run.sh --headless); Ctrl-C ends it." >&2
  exec env BUILD_DIR="$build" "$here/scripts/lib/headless.sh"
fi

# The demo station: its settings, profile, logs and results are in build/demo-station.
exec env BUILD_DIR="$build" "$here/scripts/lib/windowed.sh"
