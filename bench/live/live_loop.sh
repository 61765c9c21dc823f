#!/usr/bin/env bash
# The live loop on the simulators, back to back (interval 0, the soak's time scale, positioner
# off): frames a minute and sorvane's CPU per frame over MEASURED frames after WARM-UP frames,
# with the machine's load beside them. The demo dewar's first LN2 fill comes about four minutes
# into a run: the window is checked for fill lines and the run says when one fell in it.
#   bench/live/live_loop.sh [MEASURED (100)] [WARM-UP (20)]     (BUILD_DIR: the build to run)
# Over the same window, BUS_CALLS=1 counts the method calls sorvane sends the device servers a
# frame, by service and method (dbus-monitor, into calls.txt and calls-summary.txt), and PERF=1
# records sorvane with perf (DWARF call graphs, 1 kHz, into perf.data). Either weighs on the
# machine: take the frames a minute and CPU of a run without them.
# Prints one line of figures; its station folder is left in build/bench-live/.
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$here/build}
. "$here/scripts/lib/station.sh"
station_in_bus "$0" "$@"

measured=${1:-100}
warmup=${2:-20}
frames=$((warmup + measured + 2))
out=${BENCH_DIR:-$build/bench-live}
rm -rf "$out"
mkdir -p "$out"
station_prepare "$out/station" --interval 0 --time-scale "${SOAK_TIME_SCALE:-200}" --stop-after "$frames" \
  --no-positioner || exit 1
monitor= perf_pid=
# Ends the monitor and perf (when running), then what the station script started.
finish()
{
  if [ -n "$monitor" ]; then kill -TERM "$monitor" 2>/dev/null; wait "$monitor" 2>/dev/null; fi
  if [ -n "$perf_pid" ]; then kill -INT "$perf_pid" 2>/dev/null; wait "$perf_pid" 2>/dev/null; fi
  monitor= perf_pid=
}
trap 'finish; station_cleanup' EXIT
ticks=$(getconf CLK_TCK)

# sorvane's user + system CPU in clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$station_sorvane/stat" 2>/dev/null; }
now_ns() { date +%s%N; }

# Waits until the given frame has started; its start time and the CPU then in the globals.
wait_frame()
{
  local frame=$1 deadline=$(( $(date +%s) + 600 ))
  while station_running && [ "$(date +%s)" -lt "$deadline" ]; do
    station_skip_without_live_collection
    if [ "$(station_frames_started)" -ge "$frame" ]; then
      at_ns=$(now_ns); at_cpu=$(cpu_ticks); return 0
    fi
    sleep 0.05
  done
  return 1
}

station_launch
wait_frame $((warmup + 1)) || { echo "the run did not reach frame $((warmup + 1))"; station_log_tail; exit 1; }
t0=$at_ns c0=$at_cpu load0=$(cut -d' ' -f1 /proc/loadavg)
if [ "${BUS_CALLS:-0}" = 1 ]; then
  dbus-monitor --session --profile "type='method_call'" > "$out/calls.txt" 2>/dev/null &
  monitor=$!
fi
if [ "${PERF:-0}" = 1 ]; then
  perf record -q -F 1000 --call-graph dwarf,16384 -p "$station_sorvane" -o "$out/perf.data" > /dev/null 2>&1 &
  perf_pid=$!
fi
wait_frame $((warmup + 1 + measured)) || { echo "the run did not reach frame $((warmup + 1 + measured))"; station_log_tail; exit 1; }
t1=$at_ns c1=$at_cpu load1=$(cut -d' ' -f1 /proc/loadavg)
finish
station_stop 60
log=$(station_log)
fill=no
if [ -n "$log" ] && awk -v a=$((warmup + 1)) -v b=$((warmup + 1 + measured)) '
     /Starting data collection for frame/ {n++} n >= a && n < b && /[Ff]ill/ {found=1} END {exit !found}' "$log"; then
  fill=yes
fi
awk -v n="$measured" -v t="$(( t1 - t0 ))" -v c="$(( c1 - c0 ))" -v hz="$ticks" -v l0="$load0" -v l1="$load1" \
    -v fill="$fill" -v cores="$(nproc)" 'BEGIN {
  s = t / 1e9
  printf "live loop: %d frames in %.2f s: %.0f frames/min (%.3f s a frame), sorvane CPU %.1f ms a frame; " \
         "load %s -> %s on %d cores; LN2 fill in the window: %s\n", n, s, n * 60 / s, s / n, c * 1000 / hz / n, l0, l1, cores, fill
}' | tee "$out/summary.txt"
if [ -f "$out/calls.txt" ]; then
  # Profile lines: type time serial sender destination path interface member. sorvane's calls
  # are those to the device servers' documents; the frames are the FTIR collections started
  # while the monitor listened.
  awk '$1 == "mc" && $7 ~ /^(Brantis|Colvey|Wendrel|Quelta|Tovadrex)\.Document$/ { count[$7 " " $8]++; total++ }
    END {
      n = count["Brantis.Document StartCollection"]
      if (n == 0) { print "no collection started while the monitor listened"; exit 1 }
      for (k in count) printf "%8.2f  %s\n", count[k] / n, k
      printf "%8.2f  calls a frame in all (%d frames)\n", total / n, n
    }' "$out/calls.txt" | sort -k2,2 -k1,1nr | tee "$out/calls-summary.txt"
fi
