#!/usr/bin/env bash
# SIGTERM while a run's start computes its background single beam: the demo station started
# ROUNDS times and sent SIGTERM when its status log says "Calculating background single beam".
# The station is held at that line until the signal has reached it (the log-pause shim,
# build/tools/log-pause-shim/liblog-pause-shim.so, preloaded into sorvane), so the signal lands
# inside the computation every round; the computation lets events through, and the close they
# carry must wait for it to end. Each round must end with exit status 0 and close after the
# computation's last line; a round whose hold ran out (the shim's "no signal came" line in what
# the round added to sorvane.out) never had the signal reach the held station, and fails.
# Each round starts once the simulators the bus started for the round before have left it (30 s
# at most): a station started while one is ending would be handed the ending one.
#
#   scripts/campaigns/sigterm-in-preparation.sh [ROUNDS (20)]
#
# Results in build/campaigns/sigterm-in-preparation/ (rounds.txt, summary.txt, each round's
# status log). Exit 77: skipped, saying why.
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$here/build}

files_in() { find "$1" -mindepth 1 -maxdepth 1 -printf '%f\n' 2>/dev/null | sort; }

. "$here/scripts/lib/station.sh"
station_in_bus "$0" "$@"

rounds=${1:-20}
[[ "$rounds" =~ ^[0-9]+$ ]] && [ "$rounds" -ge 1 ] || { echo "usage: sigterm-in-preparation.sh [ROUNDS]" >&2; exit 2; }
out=${CAMPAIGNS_DIR:-$build/campaigns}/sigterm-in-preparation
rm -rf "$out"
mkdir -p "$out"
STATION_PRELOAD=$build/tools/log-pause-shim/liblog-pause-shim.so
[ -f "$STATION_PRELOAD" ] || { echo "no log-pause shim at $STATION_PRELOAD: build first" >&2; exit 1; }
station_prepare "$out/station" --interval 10 --time-scale 50 --no-positioner || exit 1
trap 'station_exit $?' EXIT
say() { echo "$*" | tee -a "$out/rounds.txt"; }

moment="Calculating background single beam"
export SORVANE_PAUSE_AT_LOG_LINE=$moment
failures=()
station_step="the rounds"
for round in $(seq "$rounds"); do
  if ! station_wait_bus_started_gone 30; then
    say "round $round: still on the bus after 30 s: $station_bus_started (started for round $((round - 1))); going on"
  fi
  # sorvane.out takes every round's output: this round's is what comes after its present end.
  out_before=$(stat -c %s "$DEMO_STATION/sorvane.out" 2>/dev/null || echo 0)
  station_launch
  reached=1
  station_wait_log "$moment" 120 || reached=0
  station_stop 60
  log=$(station_log)
  mkdir -p "$out/round-$round"
  # The round's log moves out: the next round's wait reads its own log only.
  [ -n "$log" ] && mv "$log" "$out/round-$round/" && log=$out/round-$round/$(basename "$log")
  verdict=ok
  if [ "$reached" = 0 ]; then
    verdict="the log never said \"$moment\""
    failures+=("round $round: $verdict")
    station_log_tail 20 >&2
  fi
  [ "$station_exit_code" = 0 ] || { verdict="exit status $station_exit_code after SIGTERM"; failures+=("round $round: $verdict"); }
  ran_out=$(tail -c +"$((out_before + 1))" "$DEMO_STATION/sorvane.out" 2>/dev/null | grep -m1 -F "log-pause-shim: no signal came")
  if [ -n "$ran_out" ]; then
    verdict="the signal never reached the held station ($ran_out)"
    failures+=("round $round: $verdict")
  fi
  # The computation's own last line comes before the close: a close let in by the computation's
  # events would have ended the document under it.
  if [ -n "$log" ] && [ "$reached" = 1 ]; then
    closing=$(grep -n -m1 -F "Closing on SIGTERM" "$log" | cut -d: -f1)
    computed=$(grep -n -m1 -E "Background single beam (not )?aligned to water lines" "$log" | cut -d: -f1)
    if [ -z "$closing" ]; then
      verdict="no \"Closing on SIGTERM\" in the log"; failures+=("round $round: $verdict")
    elif [ -n "$computed" ] && [ "$computed" -gt "$closing" ]; then
      verdict="the close came inside the background computation"; failures+=("round $round: $verdict")
    fi
  fi
  # What the close kept of the start's files is the output files' own matter (the station's
  # questions decide it): noted, and the next round starts from an empty folder.
  left=$(files_in "$DEMO_RESULTS")
  find "$DEMO_RESULTS" -mindepth 1 -maxdepth 1 -delete
  say "round $round: exit $station_exit_code, $verdict${left:+ (kept: $(tr '\n' ' ' <<<"$left"))}"
done
{
  echo "rounds: $rounds; ${#failures[@]} failure(s)"
  for f in "${failures[@]}"; do echo "FAIL: $f"; done
  [ ${#failures[@]} -eq 0 ] && echo "PASS: $rounds SIGTERMs inside the background computation, each closed after it with exit status 0"
} | tee "$out/summary.txt"
[ ${#failures[@]} -eq 0 ]
