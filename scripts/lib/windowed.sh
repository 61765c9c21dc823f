#!/usr/bin/env bash
# The demo station with its window (scripts/run.sh without arguments): build/demo-station's
# macro inside the station's session bus, which starts the simulators and tovadrex on demand,
# with positioner-sim on the station's COM2 link. Closing the window ends the run.
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$here/build}
. "$here/scripts/lib/station.sh"
station_in_bus "$0" "$@"

station_sorvane=
trap 'station_exit $?' EXIT
station_step="reading $build/demo-station/station.env"
# shellcheck disable=SC1091
. "$build/demo-station/station.env" || exit 1
# The servers the bus starts take the station's folders too.
dbus-update-activation-environment XDG_CONFIG_HOME XDG_STATE_HOME XDG_DATA_HOME SORVANE_MACHINE_CONFIG ||
  { echo "cannot set the session bus's activation environment" >&2; exit 1; }
station_step="starting positioner-sim"
station_start_positioner || exit 1
echo "The demo station: status logs in $DEMO_LOGS, results in $DEMO_RESULTS."
station_step="running sorvane (its messages above, its status log in $DEMO_LOGS)"
cd "$DEMO_STATION" && "$build/app/main/sorvane" "-StartIn:$DEMO_STATION" demo.mac
