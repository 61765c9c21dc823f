#!/usr/bin/env bash
# The live loop on the simulators, back to back (interval 0, the soak's time scale, positioner
# off): frames a minute and sorvane's CPU per frame over MEASURED frames after WARM-UP frames,
# with the machine's load beside them. The demo dewar's first LN2 fill comes about four minutes
# into a run: the window is checked for fill lines and the run says when one fell in it.
#   bench/live/live_loop.sh [MEASURED (100)] [WARM-UP (20)]     (BUILD_DIR: the build to run)
# Over the same window, BUS_CALLS=1 counts the method calls sorvane sends the device servers a
# frame, by service and method (dbus-monitor, into calls.txt and calls-summary.txt), and PERF=1
# records sorvane with perf (DWARF call graphs, 1 kHz, into perf.data), and STRACE=1 counts the
# system calls of sorvane's main (GUI) thread alone, a frame (strace -c -w on that thread, wall time, into
# syscalls.txt and syscalls-summary.txt). Each weighs on the machine: take the frames a minute
# and CPU of a run without them.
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
monitor= perf_pid= strace_pid=
# Ends the monitor, perf and strace (when running), then what the station script started.
finish()
{
  if [ -n "$monitor" ]; then kill -TERM "$monitor" 2>/dev/null; wait "$monitor" 2>/dev/null; fi
  if [ -n "$perf_pid" ]; then kill -INT "$perf_pid" 2>/dev/null; wait "$perf_pid" 2>/dev/null; fi
  if [ -n "$strace_pid" ]; then kill -INT "$strace_pid" 2>/dev/null; wait "$strace_pid" 2>/dev/null; fi
  monitor= perf_pid= strace_pid=
}
trap 'finish; station_cleanup' EXIT
ticks=$(getconf CLK_TCK)

# sorvane's user + system CPU in clock ticks (read by the shell itself: no process started).
cpu_ticks()
{
  local stat
  read -r stat < "/proc/$station_sorvane/stat" 2>/dev/null || return 0
  stat=${stat##*) }  # the fields after the command name, which may hold spaces
  local -a f
  read -r -a f <<< "$stat"
  echo $(( f[11] + f[12] ))
}

# The loop's own polling must not weigh on the two cores it measures: the status log is found
# once, then its frame lines come through one tail that blocks on the file (inotify), and each
# wait reads them as they arrive, with no process started per look.
log=
frames_seen=0
open_log()
{
  local deadline=$(( SECONDS + 120 ))
  while [ -z "$log" ]; do
    station_running && [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.2
    log=$(station_log)
  done
  station_skip_without_live_collection
  exec {frame_lines}< <(tail -n +1 -F --pid="$station_sorvane" "$log" 2>/dev/null |
                        grep --line-buffered -E "Starting data collection for frame|this Sorvane has no document windows")
}

# Waits until the given frame has started; its start time and the CPU then in the globals.
wait_frame()
{
  local frame=$1 line left
  [ -n "$log" ] || open_log || return 1
  local deadline=$(( SECONDS + 600 ))
  while [ "$frames_seen" -lt "$frame" ]; do
    left=$(( deadline - SECONDS ))
    [ "$left" -gt 0 ] || return 1
    IFS= read -r -t "$left" -u "$frame_lines" line || return 1
    case $line in
      *"this Sorvane has no document windows"*) station_skip_without_live_collection ;;
      *) frames_seen=$((frames_seen + 1)) ;;
    esac
  done
  at_ns=${EPOCHREALTIME//[!0-9]/}000; at_cpu=$(cpu_ticks)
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
if [ "${STRACE:-0}" = 1 ]; then
  # Without -f strace follows the one thread it is given: the main thread's id is the process's.
  strace -c -w -U calls,errors,total-time,name -S calls -p "$station_sorvane" -o "$out/syscalls.txt" 2>/dev/null &
  strace_pid=$!
fi
wait_frame $((warmup + 1 + measured)) || { echo "the run did not reach frame $((warmup + 1 + measured))"; station_log_tail; exit 1; }
t1=$at_ns c1=$at_cpu load1=$(cut -d' ' -f1 /proc/loadavg)
finish
station_stop 60
fill=no
if [ -n "$log" ] && awk -v a=$((warmup + 1)) -v b=$((warmup + 1 + measured)) '
     /Starting data collection for frame/ {n++} n >= a && n < b && /[Ff]ill/ {found=1} END {exit !found}' "$log"; then
  fill=yes
fi
# The load is the whole machine's: it is given beside all its cores, not the few a run is pinned to.
awk -v n="$measured" -v t="$(( t1 - t0 ))" -v c="$(( c1 - c0 ))" -v hz="$ticks" -v l0="$load0" -v l1="$load1" \
    -v fill="$fill" -v cores="$(nproc --all)" 'BEGIN {
  s = t / 1e9
  printf "live loop: %d frames in %.2f s: %.0f frames/min (%.3f s a frame), sorvane CPU %.1f ms a frame; " \
         "load %s -> %s on %d cores; LN2 fill in the window: %s\n", n, s, n * 60 / s, s / n, c * 1000 / hz / n, l0, l1, cores, fill
}' | tee "$out/summary.txt"
if [ -f "$out/syscalls.txt" ]; then
  # strace -c's table: calls, errors, seconds, name; "total" ends it.
  awk -v n="$measured" '$NF != "total" && $1 ~ /^[0-9]+$/ {
      errors = NF == 4 ? $2 : 0; printf "%9.2f  %-16s (%.2f failed, %.3f ms)\n", $1 / n, $NF, errors / n, $(NF - 1) * 1000 / n }
    $NF == "total" { printf "%9.2f  system calls of the main thread a frame in all\n", $1 / n }' "$out/syscalls.txt" |
    tee "$out/syscalls-summary.txt"
fi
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
