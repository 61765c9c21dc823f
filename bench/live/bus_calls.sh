#!/usr/bin/env bash
# The live loop's bus traffic: runs the station as live_loop.sh does and, over MEASURED frames
# after WARM-UP frames, counts the method calls sorvane sends per frame by service and method
# (dbus-monitor's profile output). With PERF=1 it also records sorvane with perf (DWARF call graphs,
# 1 kHz) over the same frames into the station folder's perf.data.
#   bench/live/bus_calls.sh [MEASURED (50)] [WARM-UP (20)]     (BUILD_DIR: the build to run)
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$here/build}
. "$here/scripts/lib/station.sh"
station_in_bus "$0" "$@"

measured=${1:-50}
warmup=${2:-20}
frames=$((warmup + measured + 2))
out=${BENCH_DIR:-$build/bench-live-calls}
rm -rf "$out"
mkdir -p "$out"
station_prepare "$out/station" --interval 0 --time-scale "${SOAK_TIME_SCALE:-200}" --stop-after "$frames" \
  --no-positioner || exit 1
monitor= perf_pid=
finish()
{
  if [ -n "$monitor" ]; then kill -TERM "$monitor" 2>/dev/null; wait "$monitor" 2>/dev/null; fi
  if [ -n "$perf_pid" ]; then kill -INT "$perf_pid" 2>/dev/null; wait "$perf_pid" 2>/dev/null; fi
  monitor= perf_pid=
  station_cleanup
}
trap finish EXIT

wait_frame()
{
  local deadline=$(( $(date +%s) + 600 ))
  while station_running && [ "$(date +%s)" -lt "$deadline" ]; do
    station_skip_without_live_collection
    [ "$(station_frames_started)" -ge "$1" ] && return 0
    sleep 0.02
  done
  return 1
}

station_launch
wait_frame $((warmup + 1)) || { echo "the run did not reach frame $((warmup + 1))"; station_log_tail; exit 1; }
dbus-monitor --session --profile "type='method_call'" > "$out/calls.txt" 2>/dev/null &
monitor=$!
if [ "${PERF:-0}" = 1 ]; then
  perf record -q -F 1000 --call-graph dwarf,16384 -p "$station_sorvane" -o "$out/perf.data" > /dev/null 2>&1 &
  perf_pid=$!
fi
wait_frame $((warmup + 1 + measured)) || { echo "the run did not reach frame $((warmup + 1 + measured))"; exit 1; }
finish
# Profile lines: type time serial sender destination path interface member. sorvane's calls
# are those to the device services' documents; the frames are the FTIR collections started
# while the monitor listened.
awk '$1 == "mc" && $7 ~ /^(Brantis|Colvey|Wendrel|Quelta|Tovadrex)\.Document$/ {
    count[$7 " " $8]++; total++ }
  END {
    n = count["Brantis.Document StartCollection"]
    if (n == 0) { print "no collection started while the monitor listened"; exit 1 }
    for (k in count) printf "%8.2f  %s\n", count[k] / n, k
    printf "%8.2f  calls a frame in all (%d frames)\n", total / n, n
  }' "$out/calls.txt" | sort -k2,2 -k1,1nr | tee "$out/summary.txt"
