#!/usr/bin/env bash
# A hung FTIR server: brantis-sim stopped (SIGSTOP) in the middle of a run, as a server that no
# longer answers. The station must end by itself with the status of a stopped run (75), its line
# naming the FTIR server; with the server going on again (SIGCONT), a fresh start measures again.
#
#   scripts/campaigns/hung-ftir.sh            the short form: the demo station on its own session
#                                             bus, outside any service manager, with WATCHDOG_USEC
#                                             (HUNG_FTIR_WATCHDOG_SEC, 30 s) and no notification
#                                             socket; the fresh start is made here
#   scripts/campaigns/hung-ftir.sh --systemd UNIT [RESULTS]
#                                             the long form, where systemd runs the installed
#                                             unit (sorvane@USER.service, or sorvane.service with
#                                             SYSTEMCTL="systemctl --user"): the unit must restart
#                                             (NRestarts goes up) within WatchdogSec + RestartSec
#                                             of the stop, and the results folder RESULTS must
#                                             get a frame after SIGCONT (its newest *.rlt grows)
# The long form runs in a clean Debian root booted with systemd-nspawn:
#   SORVANE_PACKAGE_HUNG_FTIR=1 scripts/package-test.sh      (as root)
# Results of the short form in build/campaigns/hung-ftir/. Exit 77: skipped.
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$here/build}

# --- the long form: the installed unit under systemd ----------------------------------------
if [ "${1:-}" = "--systemd" ]; then
  unit=${2:?usage: hung-ftir.sh --systemd UNIT [RESULTS FOLDER]}
  results_dir=${3:-}
  read -r -a systemctl <<< "${SYSTEMCTL:-systemctl}"
  if ! "${systemctl[@]}" is-system-running >/dev/null 2>&1 && [ "$("${systemctl[@]}" is-system-running 2>/dev/null)" != degraded ]; then
    echo "SKIP: systemd does not run here" >&2
    exit 77
  fi
  prop() { "${systemctl[@]}" show -p "$1" --value "$unit"; }
  # A time span as systemctl shows it ("2min", "20s", "1min 30s", "500ms"; a bare number is in
  # microseconds) in whole seconds.
  seconds()
  {
    awk -v span="$1" 'BEGIN {
      n = split(span, parts, " ")
      for (i = 1; i <= n; i++) {
        if (!match(parts[i], /^[0-9.]+/)) continue
        value = substr(parts[i], 1, RLENGTH); unit = substr(parts[i], RLENGTH + 1)
        if (unit == "") total += value / 1000000
        else if (unit == "us") total += value / 1000000
        else if (unit == "ms") total += value / 1000
        else if (unit == "s") total += value
        else if (unit == "min") total += value * 60
        else if (unit == "h") total += value * 3600
        else if (unit == "d") total += value * 86400
      }
      printf "%d", total
    }'
  }
  # The newest results file and its size ("path size"): a results file holds records once it is
  # longer than its header (2,048 bytes).
  newest_results() {
    find "$results_dir" -maxdepth 1 -name '*.rlt' -printf '%T@ %s %p\n' 2>/dev/null | sort -n | tail -1 |
      awk '{ size = $2; $1 = ""; $2 = ""; sub(/^  /, ""); print $0 " " size }'
  }
  [ "$(prop ActiveState)" = active ] || { echo "$unit is not active" >&2; exit 1; }
  watchdog=$(seconds "$(prop WatchdogUSec)")
  restart=$(seconds "$(prop RestartUSec)")
  [ "$watchdog" -gt 0 ] || { echo "$unit has no watchdog" >&2; exit 1; }
  # brantis-sim in the unit's own control group (not any other process of that name), as
  # /proc/PID/cgroup names it in every hierarchy (cgroup2 alone, or beside cgroup1's).
  cgroup=$(prop ControlGroup)
  ftir=
  for proc in /proc/[0-9]*; do
    [ "$(cat "$proc/comm" 2>/dev/null)" = brantis-sim ] || continue
    awk -F: -v group="$cgroup" '$3 == group { found = 1 } END { exit !found }' "$proc/cgroup" 2>/dev/null &&
      { ftir=${proc#/proc/}; break; }
  done
  [ -n "$ftir" ] || { echo "no brantis-sim in $unit's control group ($cgroup)" >&2; exit 1; }
  restarts=$(prop NRestarts)
  before=$(newest_results)
  kill -STOP "$ftir"
  stopped=$(date +%s)
  echo "brantis-sim ($ftir) stopped; waiting for $unit to restart (WatchdogSec $watchdog s, RestartSec $restart s)"
  # Safety bound only: the wait ends as soon as the count of restarts moves.
  while [ "$(prop NRestarts)" = "$restarts" ] && [ $(( $(date +%s) - stopped )) -lt $(( 3 * (watchdog + restart) + 60 )) ]; do
    sleep 1
  done
  took=$(( $(date +%s) - stopped ))
  kill -CONT "$ftir" 2>/dev/null
  if [ "$(prop NRestarts)" = "$restarts" ]; then
    echo "FAIL: $unit did not restart within $took s of the FTIR server's stop" >&2
    exit 1
  fi
  echo "restarted $took s after the stop (bound: WatchdogSec + RestartSec = $((watchdog + restart)) s)"
  journalctl ${SYSTEMCTL:+--user} -u "$unit" --since "@$stopped" --no-pager 2>/dev/null |
    grep -m1 "The unattended run cannot go on" || true
  status=0
  [ "$took" -le $((watchdog + restart + 10)) ] || { echo "FAIL: later than WatchdogSec + RestartSec" >&2; status=1; }
  if [ -n "$results_dir" ]; then
    deadline=$(( $(date +%s) + 300 ))
    grown=0
    while [ "$(date +%s)" -lt "$deadline" ]; do
      now=$(newest_results)
      if [ -n "$now" ] && [ "$now" != "$before" ] && [ "${now##* }" -gt 2048 ]; then grown=1; break; fi
      sleep 2
    done
    if [ "$grown" = 1 ]; then echo "frames again after SIGCONT: ${now% *}"; else echo "FAIL: no frame after SIGCONT" >&2; status=1; fi
  fi
  exit "$status"
fi

# --- the short form: outside systemd, on the station's bus ----------------------------------
. "$here/scripts/lib/station.sh"
station_in_bus "$0" "$@"

period=${HUNG_FTIR_WATCHDOG_SEC:-30}
out=${CAMPAIGNS_DIR:-$build/campaigns}/hung-ftir
rm -rf "$out"
mkdir -p "$out"
station_prepare "$out/station" --interval 2 --time-scale 50 || exit 1
trap 'station_exit $?' EXIT
station_start_positioner || exit 1
# No service manager: a watchdog period, no socket to feed it to.
station_watchdog "$period"

station_step="running the station to its second frame"
station_launch
if ! station_wait_records 2 300; then
  echo "No two frames saved." >&2
  station_log_tail 20 >&2
  exit 1
fi
ftir=$(station_server_pid Brantis.Document)
[ -n "$ftir" ] || { echo "brantis-sim is not on the bus" >&2; exit 1; }
station_step="waiting for the station to end with the FTIR server stopped"
kill -STOP "$ftir"
stopped=$(date +%s)
# The station ends by itself: the wait is for that, bounded only as a safety net.
for ((i = 0; i < 3000; i++)); do station_running || break; station_pause 0.2; done
if station_running; then
  kill -CONT "$ftir"
  echo "FAIL: sorvane still runs $(( $(date +%s) - stopped )) s after the FTIR server stopped" >&2
  station_log_tail 20 >&2
  exit 1
fi
station_stop
took=$(( $(date +%s) - stopped ))
kill -CONT "$ftir"
line=$(grep -h -m1 "The unattended run cannot go on" "$DEMO_STATION/sorvane.out" "$(station_log)" 2>/dev/null | head -1)
echo "sorvane ended with $station_exit_code, $took s after the FTIR server stopped (period $period s):"
echo "  $line"
status=0
[ "$station_exit_code" = 75 ] || { echo "FAIL: exit status $station_exit_code, not 75" >&2; status=1; }
grep -q "FTIR server" <<<"$line" || { echo "FAIL: the line does not name the FTIR server" >&2; status=1; }
[ "$status" = 0 ] || { station_log_tail 30 >&2; exit 1; }

station_step="starting the station again with the FTIR server going on"
first=$(station_results)
sleep 2  # the fresh start's files are told from the first run's by their time
station_launch
fresh() { local r; r=$(station_results); [ -n "$r" ] && [ "$r" != "$first" ]; }
for ((i = 0; i < 600; i++)); do fresh && break; station_running || break; station_pause 0.5; done
if ! fresh || ! station_wait_records 1 300; then
  echo "FAIL: the fresh start saved no frame after SIGCONT" >&2
  station_log_tail 30 >&2
  exit 1
fi
echo "the fresh start measures again: $(station_results)"
station_step="stopping sorvane"
station_stop 60
[ "$station_exit_code" = 0 ] || { echo "FAIL: sorvane ended with $station_exit_code after SIGTERM" >&2; exit 1; }
exit 0
