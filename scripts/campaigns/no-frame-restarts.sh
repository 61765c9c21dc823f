#!/usr/bin/env bash
# Starts and stops before the first frame: the demo station started ROUNDS times in a row and
# stopped with SIGTERM before it saves a frame, in turn at once, while the positioner moves to
# the aim and in the liquid-nitrogen controller's step (its dewars read, a fill started when due). A start that saved no frame leaves no file
# of its own: after every stop the results folder holds nothing, and a last start takes the
# day's first automatic name (<MMDD>D01) and saves a frame there.
#
#   scripts/campaigns/no-frame-restarts.sh [ROUNDS (20)]
#                     the built station with the installed unit's environment (unattended,
#                     offscreen, on its own session bus that starts the simulated devices)
#   scripts/campaigns/no-frame-restarts.sh --systemd UNIT RESULTS [ROUNDS (20)]
#                     the installed unit under systemd (sorvane@USER.service, or sorvane.service
#                     with SYSTEMCTL="systemctl --user"): each round starts it, waits for its
#                     results file and stops it; RESULTS must hold no file after each stop, and
#                     the last start's files take the first free name. Skipped (77) where systemd
#                     does not run.
# Results in build/campaigns/no-frame-restarts/ (rounds.txt, summary.txt). Exit 77: skipped.
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$here/build}

# The files in a folder, one a line (none: nothing printed).
files_in() { find "$1" -mindepth 1 -maxdepth 1 -printf '%f\n' 2>/dev/null | sort; }

# --- the long form: the installed unit under systemd ----------------------------------------
if [ "${1:-}" = "--systemd" ]; then
  unit=${2:?usage: no-frame-restarts.sh --systemd UNIT RESULTS [ROUNDS]}
  results_dir=${3:?usage: no-frame-restarts.sh --systemd UNIT RESULTS [ROUNDS]}
  rounds=${4:-20}
  read -r -a systemctl <<< "${SYSTEMCTL:-systemctl}"
  state=$("${systemctl[@]}" is-system-running 2>/dev/null)
  if [ "$state" != running ] && [ "$state" != degraded ]; then
    echo "SKIP: systemd does not run here" >&2
    exit 77
  fi
  [ -d "$results_dir" ] || { echo "no results folder $results_dir" >&2; exit 1; }
  "${systemctl[@]}" stop "$unit"
  if [ -n "$(files_in "$results_dir")" ]; then
    echo "the results folder $results_dir is not empty: the campaign needs an empty one" >&2
    exit 1
  fi
  failures=()
  for round in $(seq "$rounds"); do
    "${systemctl[@]}" start "$unit"
    # The start has made its files; the stop comes before its first frame (the unit's station
    # collects its first frame seconds later).
    for _ in $(seq 600); do [ -n "$(find "$results_dir" -maxdepth 1 -name '*.rlt')" ] && break; sleep 0.1; done
    "${systemctl[@]}" stop "$unit"
    left=$(files_in "$results_dir")
    if [ -n "$left" ]; then
      failures+=("round $round left: $(tr '\n' ' ' <<<"$left")")
      find "$results_dir" -mindepth 1 -maxdepth 1 -delete
    fi
    echo "round $round: ${left:-nothing left}"
  done
  "${systemctl[@]}" start "$unit"
  first="$(date +%m%d)D01"
  for _ in $(seq 1200); do
    size=$(stat -c %s "$results_dir/$first.rlt" 2>/dev/null || echo 0)
    [ "$size" -gt 2048 ] && break
    sleep 0.5
  done
  [ "${size:-0}" -gt 2048 ] || failures+=("the last start saved no frame in $first.rlt: $(files_in "$results_dir" | tr '\n' ' ')")
  "${systemctl[@]}" stop "$unit"
  for f in "${failures[@]}"; do echo "FAIL: $f"; done
  [ ${#failures[@]} -eq 0 ] && echo "PASS: $rounds starts and stops left no file; the next start took $first"
  [ ${#failures[@]} -eq 0 ]
  exit
fi

# --- the built station, as the unit runs it ---------------------------------------------------
. "$here/scripts/lib/station.sh"
station_in_bus "$0" "$@"

rounds=${1:-20}
[[ "$rounds" =~ ^[0-9]+$ ]] && [ "$rounds" -ge 1 ] || { echo "usage: no-frame-restarts.sh [ROUNDS]" >&2; exit 2; }
out=${CAMPAIGNS_DIR:-$build/campaigns}/no-frame-restarts
rm -rf "$out"
mkdir -p "$out"
# The simulators at their own pace: a move, a fill and a collection each take seconds, so a stop
# while one is under way comes before the first frame is saved.
station_prepare "$out/station" --interval 10 --time-scale 1 || exit 1
trap 'station_exit $?' EXIT
# The positioner starts away from the aim: each start moves it there first.
aim_azimuth=$DEMO_AZIMUTH
DEMO_AZIMUTH=$(awk -v a="$aim_azimuth" 'BEGIN { printf "%.3f", (a + 40 > 350) ? a - 40 : a + 40 }')
station_start_positioner || exit 1
DEMO_AZIMUTH=$aim_azimuth
say() { echo "$*" | tee -a "$out/rounds.txt"; }

# The moments a round's stop falls at, in turn: the status log's text it waits for (empty: the
# stop follows the start's files at once).
moments=("at once|" "positioner move|Moving positioner to" "LN2 step|Detector dewar: ")
failures=()
station_step="the rounds"
for round in $(seq "$rounds"); do
  moment=${moments[$(( (round - 1) % ${#moments[@]} ))]}
  name=${moment%%|*}
  text=${moment#*|}
  station_launch
  for _ in $(seq 1200); do
    [ -n "$(station_results)" ] && break
    station_skip_without_live_collection
    station_running || break
    sleep 0.1
  done
  reached=1
  if [ -z "$(station_results)" ]; then
    reached=0
  elif [ -n "$text" ]; then
    station_wait_log "$text" 120 || reached=0
  fi
  station_stop 60
  log=$(station_log)
  saved=0
  [ -n "$log" ] && grep -q "Data collection complete" "$log" && saved=1
  left=$(files_in "$DEMO_RESULTS")
  mkdir -p "$out/round-$round"
  [ -n "$log" ] && cp "$log" "$out/round-$round/"
  verdict=ok
  if [ "$reached" = 0 ]; then
    verdict="the stop did not fall $name"; failures+=("round $round: $verdict")
  fi
  if [ "$saved" = 1 ]; then
    verdict="a frame was collected before the stop"; failures+=("round $round: $verdict")
  fi
  [ "$station_exit_code" = 0 ] || failures+=("round $round: exit status $station_exit_code after SIGTERM")
  if [ -n "$left" ]; then
    verdict="left $(tr '\n' ' ' <<<"$left")"; failures+=("round $round ($name): $verdict")
    # The next round starts from an empty folder all the same: each round is judged alone.
    find "$DEMO_RESULTS" -mindepth 1 -maxdepth 1 -delete
  fi
  say "round $round (stop $name): exit $station_exit_code, $verdict"
done

station_step="the start after the rounds"
first="$(date +%m%d)D01"
station_launch
if ! station_wait_records 1 300; then
  failures+=("the start after the rounds saved no frame")
  station_log_tail 20 >&2
fi
results=$(station_results)
station_stop 60
case "$(basename "${results:-none}")" in
  "$first.rlt") ;;
  *) failures+=("the start after the rounds took ${results:-no file}, not $first.rlt") ;;
esac
say "the start after the rounds: ${results:-no results file} ($(files_in "$DEMO_RESULTS" | tr '\n' ' '))"
{
  echo "rounds: $rounds; left after them: ${#failures[@]} failure(s)"
  for f in "${failures[@]}"; do echo "FAIL: $f"; done
  [ ${#failures[@]} -eq 0 ] && echo "PASS: $rounds starts and stops left no file; the next start took $first"
} | tee "$out/summary.txt"
[ ${#failures[@]} -eq 0 ]
