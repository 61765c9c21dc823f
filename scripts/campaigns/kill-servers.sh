#!/usr/bin/env bash
# Kill the servers: SIGKILL of brantis-sim, colvey-sim, wendrel-sim, quelta-sim or tovadrex at
# random moments of a run, ROUNDS kills in turn through the five servers (the positioner is on,
# so that tovadrex serves it).
#   scripts/campaigns/kill-servers.sh [ROUNDS (25)]
# Each kill must leave sorvane running, show in the status log (a line naming the device after
# the kill, within 30 s), and the collection must go on: two more frames saved after the
# server is back on the bus (it is started again on demand), within 60 s. At the end every
# frame started is a record, a frame the log says was skipped, or the one in flight at a kill;
# rlt-check reads the file. Results in build/campaigns/kill-servers/. Exit 77: skipped.
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$here/build}
. "$here/scripts/lib/station.sh"
station_in_bus "$0" "$@"

rounds=${1:-25}
[[ "$rounds" =~ ^[0-9]+$ ]] && [ "$rounds" -ge 1 ] || { echo "usage: kill-servers.sh [ROUNDS]" >&2; exit 2; }
out=${CAMPAIGNS_DIR:-$build/campaigns}/kill-servers
rm -rf "$out"
mkdir -p "$out"
station_prepare "$out/station" --interval "${KILL_SERVERS_INTERVAL:-2}" --time-scale "${KILL_SERVERS_TIME_SCALE:-50}" || exit 1
trap station_cleanup EXIT
station_start_positioner || exit 1
station_launch

# bus name | what the log says of the device (extended regular expression)
servers=("Brantis.Document|FTIR"
         "Colvey.Document|LN2|[Nn]itrogen|Colvey"
         "Wendrel.Document|[Ww]eather|Wendrel"
         "Quelta.Document|DCS|Quelta"
         "Tovadrex.Document|[Pp]ositioner|Tovadrex")
failures=()
say() { echo "$*" | tee -a "$out/rounds.txt"; }


if ! station_wait_records 2 120; then
  echo "No two frames saved within 120 s of the start." >&2
  station_log_tail 20 >&2
  exit 1
fi

for round in $(seq "$rounds"); do
  entry=${servers[$(( (round - 1) % ${#servers[@]} ))]}
  name=${entry%%|*}
  pattern=${entry#*|}
  sleep "$(awk -v s="$RANDOM" 'BEGIN {srand(s); printf "%.2f", 0.5 + rand() * 3}')"
  pid=
  for ((i = 0; i < 100; i++)); do
    pid=$(station_server_pid "$name")
    [ -n "$pid" ] && break
    station_pause 0.1
  done
  if [ -z "$pid" ]; then
    failures+=("round $round: $name is not on the bus to be killed")
    say "round $round: $name not on the bus"
    continue
  fi
  log=$(station_log)
  lines_before=$(wc -l < "$log")
  records_before=$(station_records "$(station_results)")
  kill -KILL "$pid"
  killed_at=$EPOCHSECONDS
  # The log names the device's failure.
  shown=
  while [ $(( EPOCHSECONDS - killed_at )) -lt 30 ]; do
    # Not "tail | grep -q": grep ends at the first match, and a tail still writing then dies of
    # SIGPIPE, which pipefail takes for the pipeline's failure.
    if grep -qE "$pattern" < <(tail -n +$((lines_before + 1)) "$log"); then shown=1; break; fi
    station_pause 0.5
  done
  if ! station_running; then
    failures+=("round $round: sorvane ended after the kill of $name")
    say "round $round: sorvane ended after the kill of $name"
    break
  fi
  [ -n "$shown" ] || failures+=("round $round: no log line matching /$pattern/ within 30 s of the kill of $name")
  if station_wait_records $(( ${records_before:-0} + 2 )) 60; then
    say "round $round: killed $name (pid $pid); log: $([ -n "$shown" ] && echo "named the device" || echo silent); collection went on"
  else
    failures+=("round $round: fewer than two frames saved within 60 s of the kill of $name")
    say "round $round: killed $name (pid $pid); collection did not go on"
  fi
done

station_stop 60
log=$(station_log)
cp "$log" "$out/" 2>/dev/null
started=$(grep -c "Starting data collection for frame" "$log")
skipped=$(grep -cE "Skipping collection|skipped|Stop due to FTIR error|FTIR collection timed out|Insufficient disk space to save results" "$log")
results=$(station_results)
records=0
if [ -n "$results" ]; then
  "$build/tools/rlt-check/rlt-check" "$results" > "$out/rlt-check.txt" || failures+=("rlt-check: $(grep 'does not read' "$out/rlt-check.txt")")
  records=$(station_records "$results")
fi
[ "${station_exit_code:-1}" -eq 0 ] || failures+=("sorvane ended with ${station_exit_code:-?} after SIGTERM")
missing=$(( started - ${records:-0} - skipped - rounds ))
[ "$missing" -le 1 ] || failures+=("$missing frames missing beyond those skipped or in flight ($started started, ${records:-0} records, $skipped skipped, $rounds kills)")
{
  echo "kills: $rounds; frames started: $started; records: ${records:-0}; skipped or failed by the log: $skipped"
  for f in "${failures[@]}"; do echo "FAIL: $f"; done
  [ ${#failures[@]} -eq 0 ] && echo "PASS"
} | tee "$out/summary.txt"
[ ${#failures[@]} -eq 0 ]
