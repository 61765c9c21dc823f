#!/usr/bin/env bash
# Pull the positioner's line: SIGKILL of positioner-sim at random moments of a live run, ROUNDS
# times, each time a new positioner-sim brought back on the same link after DOWN seconds.
#   scripts/campaigns/positioner-link.sh [ROUNDS (5)] [DOWN (2)]
# Tovadrex must open the line again by itself (no restart, no new document), saying so once for
# the outage and once when it is back; the collection must go on: a frame starts within 10 s
# of the line being back, and no "Skipping collection" line follows the line's return. Sorvane
# never logs the server's mark for no position (400) as a position. Results in
# build/campaigns/positioner-link/. Exit 77: skipped.
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$here/build}
. "$here/scripts/lib/station.sh"
station_in_bus "$0" "$@"

rounds=${1:-5}
down=${2:-2}
[[ "$rounds" =~ ^[0-9]+$ ]] && [ "$rounds" -ge 1 ] && [[ "$down" =~ ^[0-9]+$ ]] ||
  { echo "usage: positioner-link.sh [ROUNDS] [DOWN_SECONDS]" >&2; exit 2; }
resume_limit=10
out=${CAMPAIGNS_DIR:-$build/campaigns}/positioner-link
rm -rf "$out"
mkdir -p "$out"
station_prepare "$out/station" --interval "${POSITIONER_LINK_INTERVAL:-2}" \
  --time-scale "${POSITIONER_LINK_TIME_SCALE:-50}" || exit 1
trap station_cleanup EXIT
station_start_positioner || exit 1
sim_pid=${station_pids[-1]}
station_launch

failures=()
say() { echo "$*" | tee -a "$out/rounds.txt"; }
# The clock in milliseconds into the variable named (EPOCHREALTIME's decimal point is the
# locale's: digits only).
now_ms_into() { local _t=${EPOCHREALTIME//[!0-9]/}; printf -v "$1" '%s' $(( 10#$_t / 1000 )); }
log_lines() { local log; log=$(station_log); if [ -n "$log" ]; then wc -l < "$log"; else echo 0; fi; }
# Log lines after line n (1-based: from n+1) up to line m (the end when m is empty).
log_between() { local log; log=$(station_log); [ -n "$log" ] && sed -n "$(( $1 + 1 )),${2:-\$}p" "$log"; }

# Waits (up to SECONDS) for a frame to start after log line n; 0 when one did.
wait_frame_after()
{
  local n=$1 seconds=$2 deadline
  local log now
  now_ms_into now
  deadline=$(( now + seconds * 1000 ))
  while now_ms_into now; [ "$now" -lt "$deadline" ]; do
    # Only the lines after line n (no other program between the log and the test).
    station_newest_into log "$DEMO_LOGS" 'kav*.log'
    [ -n "$log" ] && awk -v n="$n" 'NR > n && index($0, "Starting data collection for frame") { found = 1; exit }
                                    END { exit !found }' "$log" && return 0
    station_skip_without_live_collection
    station_running || return 1
    station_pause 0.2
  done
  return 1
}

if ! wait_frame_after 0 120 || ! wait_frame_after "$(log_lines)" 60; then
  echo "No two frames started within 180 s of the start." >&2
  station_log_tail 20 >&2
  exit 1
fi

kill_lines=()
back_lines=()
for round in $(seq "$rounds"); do
  sleep "$(awk -v s="$RANDOM" 'BEGIN {srand(s); printf "%.2f", 0.5 + rand() * 3}')"
  kill_lines+=("$(log_lines)")
  kill -KILL "$sim_pid"
  wait "$sim_pid" 2>/dev/null
  # A pulled line is gone from /dev. The killed simulator cannot remove its link, and the
  # pseudo-terminal it names may soon be another program's (tests beside this one make them):
  # tovadrex opened such a stranger and counted a second outage when it closed.
  rm -f "$DEMO_POSITIONER_LINK"
  # The killed simulator leaves the list of what the cleanup ends.
  kept=()
  for pid in "${station_pids[@]}"; do [ "$pid" = "$sim_pid" ] || kept+=("$pid"); done
  station_pids=("${kept[@]}")
  sleep "$down"
  if ! station_start_positioner; then
    failures+=("round $round: positioner-sim could not be brought back")
    break
  fi
  sim_pid=${station_pids[-1]}
  now_ms_into back_at
  back=$(log_lines)
  back_lines+=("$back")
  if ! station_running; then
    failures+=("round $round: sorvane ended after the positioner's line went")
    say "round $round: sorvane ended"
    break
  fi
  if wait_frame_after "$back" "$resume_limit"; then
    now_ms_into now
    resumed=$(( now - back_at ))
    say "round $round: line down ${down} s; a frame started $(awk -v ms="$resumed" 'BEGIN {printf "%.1f", ms / 1000}') s after it was back"
  else
    failures+=("round $round: no frame started within ${resume_limit} s of the line being back")
    say "round $round: line down ${down} s; no frame within ${resume_limit} s of its return"
    station_log_tail 15 >> "$out/rounds.txt"
  fi
done
# One more frame after the last return, so that the last round's stretch is not empty.
wait_frame_after "$(log_lines)" 30 || failures+=("no frame started after the last round")

station_stop 60
log=$(station_log)
cp "$log" "$out/" 2>/dev/null
# From each return of the line to the next kill (the end for the last): no skipped collection.
for i in "${!back_lines[@]}"; do
  to=${kill_lines[$(( i + 1 ))]:-}
  skipped=$(log_between "${back_lines[$i]}" "$to" | grep -m1 "Skipping collection")
  [ -z "$skipped" ] || failures+=("after the line's return in round $(( i + 1 )): $skipped")
done

state_log=$(find "$XDG_STATE_HOME/tovadrex" -maxdepth 1 -name 'p*.log' 2>/dev/null | sort | tail -1)
lost=0; again=0
if [ -n "$state_log" ]; then
  cp "$state_log" "$out/tovadrex.log"
  lost=$(grep -c "Reading from COM2 failed" "$state_log")
  again=$(grep -c "Reading from COM2 again" "$state_log")
fi
[ "$lost" -eq "$rounds" ] || failures+=("tovadrex logged the line's failure $lost times for $rounds outages")
[ "$again" -eq "$rounds" ] || failures+=("tovadrex logged the line's return $again times for $rounds outages")
connects=$(grep -c "Connecting via COM2" "$state_log" 2>/dev/null)
[ "${connects:-0}" -eq 1 ] || failures+=("tovadrex connected ${connects:-0} times: the line came back without the same document")
sentinel=$(grep -c "Positioner is at 400" "$log")
[ "$sentinel" -eq 0 ] || failures+=("sorvane logged the no-position mark as a position $sentinel times")
[ "${station_exit_code:-1}" -eq 0 ] || failures+=("sorvane ended with ${station_exit_code:-?} after SIGTERM")
{
  echo "outages: $rounds of ${down} s; tovadrex said lost $lost, back $again; frames started: $(grep -c "Starting data collection for frame" "$log")"
  for f in "${failures[@]}"; do echo "FAIL: $f"; done
  [ ${#failures[@]} -eq 0 ] && echo "PASS"
} | tee "$out/summary.txt"
[ ${#failures[@]} -eq 0 ]
