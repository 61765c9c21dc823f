#!/usr/bin/env bash
# The demo station without a window: scripts/run.sh --headless [--frames N].
# Runs in build/demo-station-headless (the demo station's files, its macro stopping after N
# frames when --frames is given) inside the station's session bus, offscreen and unattended.
# With --frames N: waits for the run's stop-after count in the status log, ends sorvane with
# SIGTERM, prints the results path and rlt-check's summary, and exits 0 only when N records read
# back; a run that does not stop within its time limit (HEADLESS_TIME_LIMIT seconds, by default
# 90 + 20 per frame) ends with 1 and the log's tail. Without --frames it runs until Ctrl-C.
# HEADLESS_STATION_OPTIONS adds make_demo_station options (e.g. "--interval 2 --time-scale 50").
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$here/build}
. "$here/scripts/lib/station.sh"

frames=0
arguments=("$@")
while [ $# -gt 0 ]; do
  case "$1" in
    --frames)
      if ! [[ "${2:-}" =~ ^[0-9]+$ ]] || [ "$2" -lt 1 ] || [ "$2" -gt 32767 ]; then
        echo "usage: scripts/run.sh --headless [--frames N] (N from 1 to 32767)" >&2
        exit 2
      fi
      frames=$2
      shift 2 ;;
    *) echo "usage: scripts/run.sh --headless [--frames N]" >&2; exit 2 ;;
  esac
done
station_in_bus "$0" "${arguments[@]}"

options=()
[ "$frames" -gt 0 ] && options+=(--stop-after "$frames")
# HEADLESS_STATION_OPTIONS: more make_demo_station options, such as the tests' shorter interval
# and faster simulators (the demo's own pace is a frame every 10 s).
read -r -a extra <<< "${HEADLESS_STATION_OPTIONS:-}"
options+=("${extra[@]}")
trap 'station_exit $?' EXIT
station_step="writing the demo station into $build/demo-station-headless"
station_prepare "$build/demo-station-headless" "${options[@]}" || exit 1
station_step="starting positioner-sim"
station_start_positioner || exit 1
station_step="running sorvane"
station_launch
echo "The demo station runs without a window: status logs in $DEMO_LOGS, results in $DEMO_RESULTS."
[ "${HEADLESS_QUIET:-0}" = 1 ] || station_follow_log

if [ "$frames" -eq 0 ]; then
  trap 'station_stop; exit "${station_exit_code:-1}"' INT TERM
  while station_running; do sleep 1; done
  wait "$station_sorvane"
  exit $?
fi

limit=${HEADLESS_TIME_LIMIT:-$((90 + 20 * frames))}
station_step="waiting for the run to stop after $frames frames"
if ! station_wait_log 'Stop since the "stop after count" has been reached' "$limit"; then
  if station_running; then
    echo "The run did not stop after $frames frames within $limit s." >&2
  else
    echo "sorvane ended before the run stopped after $frames frames." >&2
  fi
  station_log_tail 20 >&2
  station_stop 10
  exit 1
fi
station_step="stopping sorvane"
station_stop 60
if [ "${station_exit_code:-1}" -ne 0 ]; then
  echo "sorvane ended with $station_exit_code after SIGTERM." >&2
  station_log_tail 20 >&2
  exit 1
fi
station_step="reading the results back"
results=$(station_results)
if [ -z "$results" ]; then
  echo "The run wrote no results file in $DEMO_RESULTS." >&2
  exit 1
fi
echo "Results: $results"
"$build/tools/rlt-check/rlt-check" "$results"
records=$(station_records "$results")
if [ "${records:-0}" -ne "$frames" ]; then
  echo "The results file reads back ${records:-0} records, not $frames." >&2
  exit 1
fi
exit 0
