#!/usr/bin/env bash
# Kill -9: sorvane killed with SIGKILL at a random moment of a run (collecting, processing or
# saving), ROUNDS times on one session bus.
#   scripts/campaigns/kill9.sh [ROUNDS (20)]
# After each kill the round's results file must read back whole (rlt-check) and hold at least
# the frames started - 1; the next round must start its first frame at once (within 60 s), so
# the FTIR simulator has freed the dead client's allocation. Results in build/campaigns/kill9/
# (one folder per round, summary.txt). Exit 77: skipped, saying why.
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$here/build}
. "$here/scripts/lib/station.sh"
station_in_bus "$0" "$@"

rounds=${1:-20}
[[ "$rounds" =~ ^[0-9]+$ ]] && [ "$rounds" -ge 1 ] || { echo "usage: kill9.sh [ROUNDS]" >&2; exit 2; }
out=${CAMPAIGNS_DIR:-$build/campaigns}/kill9
rm -rf "$out"
mkdir -p "$out"
station_prepare "$out/station" --interval 0 --time-scale "${KILL9_TIME_SCALE:-100}" --no-positioner || exit 1
trap station_cleanup EXIT
failures=()
started_total=0
records_total=0
say() { echo "$*" | tee -a "$out/rounds.txt"; }
for round in $(seq "$rounds"); do
  rm -f "$DEMO_RESULTS"/* 2>/dev/null
  station_launch
  # The first frame, then a random moment of the frames after it.
  first=
  for ((i = 0; i < 600; i++)); do
    station_skip_without_live_collection
    station_frames_started_into started
    [ "$started" -ge 1 ] && { first=1; break; }
    station_running || break
    station_pause 0.1
  done
  if [ -z "$first" ]; then
    failures+=("round $round: no frame started within 60 s")
    station_log_tail 10 > "$out/round-$round.txt"
    station_cleanup
    continue
  fi
  sleep "$(awk -v s="$RANDOM" 'BEGIN {srand(s); printf "%.2f", 0.5 + rand() * 4}')"
  kill -KILL "$station_sorvane"
  wait "$station_sorvane" 2>/dev/null
  started=$(station_frames_started)
  results=$(station_results)
  mkdir -p "$out/round-$round"
  cp "$(station_log)" "$out/round-$round/" 2>/dev/null
  records=0
  if [ -n "$results" ]; then
    cp "$results" "$out/round-$round/"
    if ! "$build/tools/rlt-check/rlt-check" "$results" > "$out/round-$round/rlt-check.txt"; then
      failures+=("round $round: rlt-check: $(grep 'does not read' "$out/round-$round/rlt-check.txt")")
    fi
    records=$(station_records "$results")
    records=${records:-0}
  fi
  [ "$records" -ge $((started - 1)) ] || failures+=("round $round: $records records of $started frames started")
  started_total=$((started_total + started))
  records_total=$((records_total + records))
  say "round $round: $started frames started, $records records read back"
done
{
  echo "rounds: $rounds; frames started: $started_total; records read back: $records_total"
  for f in "${failures[@]}"; do echo "FAIL: $f"; done
  [ ${#failures[@]} -eq 0 ] && echo "PASS"
} | tee "$out/summary.txt"
[ ${#failures[@]} -eq 0 ]
